#pragma once

#include <QStringList>
#include <functional>
#include <string>

#include "core/Services.h"

class QWidget;

namespace vesk::app {

// The dialogs and message boxes, as Qt windows owned by the main window.
class QtDialogs : public core::Dialogs {
public:
    explicit QtDialogs(QWidget* owner) : owner_(owner) {}

    std::optional<std::string> pickFile(core::FileDialogKind kind, const std::string& title,
                                        int filterIndex, const std::string& offeredName) override;
    std::optional<std::string> pickDirectory() override;
    std::optional<std::string> askSettingsName() override;
    void message(const std::string& text) override;
    bool confirm(const std::string& text, const std::string& caption) override;

private:
    QWidget* owner_;
};

// The system clipboard's text.
class QtClipboard : public core::Clipboard {
public:
    std::string text() const override;
    void setText(const std::string& text) override;
};

// Qt's name filters for the shared dialogs' filter text, e.g. "MAP Files (*.map)".
QStringList dialogNameFilters();

// Shows an error in the error box: caption "VESK", an error icon, OK.
void showErrorBox(QWidget* owner, const std::string& message);

// Takes the error box's text instead of showing the box, so that a run
// without a user (the tests) records an error rather than waiting on it.
using ErrorBoxHandler = std::function<void(const std::string& text)>;

// Installs a handler for the error box; an empty one brings back the real
// box. Returns the handler it replaces.
ErrorBoxHandler setErrorBoxHandler(ErrorBoxHandler handler);

}  // namespace vesk::app
