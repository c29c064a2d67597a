#include <QApplication>
#include <QFont>
#include <exception>

#include "app/QtServices.h"
#include "app/QuitOnSignal.h"
#include "app/TformMain.h"

// Command-line arguments are not read: the program keeps everything in its
// window and in the folder of its executable (or the user's folders when
// installed).
int main(int argc, char** argv) {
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
