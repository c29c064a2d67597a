#include <QApplication>
#include <QFont>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/QtServices.h"
#include "app/QuitOnSignal.h"
#include "app/TformMain.h"
#include "cli/Commands.h"
#include "platform/FileSystem.h"

// A command (`vesk compile`, `vesk check`, --help, --version) runs without
// a window, before anything of Qt starts, so it needs no display. Any other
// arguments are ignored: the window keeps everything in itself and in the
// folder of its executable (or the user's folders when installed).
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const auto code = vesk::cli::runCommandLine(
            args, vesk::cli::currentEnvironment(vesk::platform::fs::executablePath()), std::cout,
            std::cerr))
        return *code;
    QApplication application(argc, argv);
    QApplication::setApplicationName("VESK");
    // Every window, dialog and message box uses the main window's small font.
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    QApplication::setFont(font);
    try {
        // A request to end that comes while the window is being built is
        // acted on once the event loop runs, through the window's close.
        vesk::app::TformMain* window = nullptr;
        vesk::app::QuitOnSignal quitOnSignal([&window] {
            if (window != nullptr)
                window->closeWithoutAsking();
        });
        vesk::app::TformMain formMain;
        window = &formMain;
        formMain.show();
        QApplication::exec();
    } catch (const std::exception& e) {
        vesk::app::showErrorBox(nullptr, e.what());
    }
    return 0;
}
