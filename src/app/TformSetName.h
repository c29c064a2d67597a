#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QLineEdit;

namespace vesk::app {

// The small window that asks for the name of a stored-settings file.
class TformSetName : public QDialog {
    Q_OBJECT
public:
    explicit TformSetName(QWidget* owner = nullptr);
    QLineEdit* edName() const { return edName_; }

    // Shows a new window modally; the typed name when it closed with OK.
    static std::optional<std::string> askName(QWidget* owner);

private:
    QLineEdit* edName_;
};

}  // namespace vesk::app
