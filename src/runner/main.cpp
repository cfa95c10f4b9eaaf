// tessaly: the host of the desktop application. It prepares the process, opens the window "Kavren"
// and hands it to the application library, which fills it; the window is shown once its first frame
// is ready. Exit status 0 after the window is closed, 1 when no window can be opened.
#include "core/utils/brand.h"
#include "startup/application_entry.h"

#ifdef _WIN32
#include "windows_process.h"
#include "windows_title_bar.h"
#else
#include "display_check.h"
#endif

#include <QApplication>
#include <QIcon>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
#ifdef _WIN32
    kavren::runner::prepareConsole();
    const kavren::runner::ComApartment apartment;
#else
    if (const auto problem = kavren::runner::displayProblem(argc, argv)) {
        std::fprintf(stderr, "tessaly: %s; for headless use run kavren-cli\n", problem->c_str());
        return 1;
    }
#endif
    QApplication application(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Kavren"));
    window.setWindowIcon(QIcon(kavren::brand::appLogo));
    window.move(10, 10);
    window.resize(1280, 720);
#ifdef _WIN32
    kavren::runner::WindowsTitleBar titleBar(window);
    titleBar.apply();
    application.installNativeEventFilter(&titleBar);
#endif

    // Arguments reach the library as Unicode text; Qt has already taken out its own options.
    kavren::startApplication(window, QApplication::arguments().mid(1), [&window] { window.show(); });
    return QApplication::exec();
}
