#pragma once

#include <QFrame>
#include <functional>
#include <string>

#include "console/RunModel.h"

class QHBoxLayout;
class QLabel;

namespace vesk::app {

// The panel under the console's output that tells of the leak a run found,
// with buttons to open the map's folder and copy the point file's path.
class LeakPanel : public QFrame {
public:
    // openFolder opens a folder, given with its trailing '/'.
    explicit LeakPanel(std::function<void(const std::string&)> openFolder,
                       QWidget* parent = nullptr);

    // A button of a feature that follows the leak, before the row's end.
    void addButton(QWidget* button);
    // Shows the panel with what the run found.
    void showLeak(const console::LeakReport& leak);

private:
    std::function<void(const std::string&)> openFolder_;
    QLabel* text_;
    QHBoxLayout* buttons_;
    std::string pointFile_;
};

}  // namespace vesk::app
