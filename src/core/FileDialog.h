#pragma once

#include <string>

#include "core/Services.h"

namespace vesk::core {

// One shared file dialog of the main window. Each user sets its title and
// filter index before showing it; it offers the full name last chosen with
// it, whichever user opened it, and moves the current directory to the folder
// of a chosen file.
class FileDialog {
public:
    FileDialog(Dialogs& dialogs, FileDialogKind kind) : dialogs_(dialogs), kind_(kind) {}

    std::string title;
    int filterIndex = 1;
    std::string fileName;

    // Shows the dialog; true when the user chose a file (then in fileName).
    bool execute();

private:
    Dialogs& dialogs_;
    FileDialogKind kind_;
};

}  // namespace vesk::core
