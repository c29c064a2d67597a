#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/FileDialog.h"
#include "core/Form.h"
#include "core/Services.h"
#include "platform/Launcher.h"
#include "platform/PathRules.h"

namespace vesk::core {

// The four executable names that begin the tool lines, in the order CSG, BSP,
// VIS, RAD.
using ToolNames = std::array<std::string, 4>;

inline ToolNames defaultToolNames() {
    return {"qcsg.exe", "qbsp2.exe", "vis.exe", "qrad.exe"};
}

// The version list's view of the current map, as the last refresh left it.
struct VersionListState {
    std::string mapFile;      // the map file exactly as edMAP named it; empty: no map
    std::string mapDir;       // folder of the map, ending in a separator; empty: no map
    std::string mapName;      // map file name less its last four characters
    int nextNumber = 0;       // the number the next version takes
    std::int64_t mapAge = 0;  // the map's last-write stamp; 0: no map
};

// One running program: the main window, the services it talks to and the
// process-wide values that its operations share.
struct Session {
    Session(Form& f, Dialogs& d, Clipboard& c, Timer& t, platform::Launcher& l)
        : form(f),
          dialogs(d),
          clipboard(c),
          timer(t),
          launcher(l),
          dlgOpen(d, FileDialogKind::Open),
          dlgSave(d, FileDialogKind::Save) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Form& form;
    Dialogs& dialogs;
    Clipboard& clipboard;
    Timer& timer;                  // timerVC
    platform::Launcher& launcher;  // the shell launcher behind ShellOpen

    platform::PathRules rules = platform::PathRules::native();
    // The folder of the state file, the WAD list and the stored settings, with
    // a trailing separator: the executable's folder, or the user's config
    // folder when installed. Start-up decides it.
    std::string programDir;
    // The version store's root, decided with programDir; empty: "vc" in programDir.
    std::string storeRoot;
    ToolNames toolNames{};
    VersionListState vc;
    // Runs a written batch (path, working folder, map file) in the compile
    // console; false, or unset, when it goes to the launcher instead.
    std::function<bool(const std::string&, const std::string&, const std::string&)> runBatch;

    FileDialog dlgOpen;
    FileDialog dlgSave;
};

}  // namespace vesk::core
