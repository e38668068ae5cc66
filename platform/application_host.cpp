#include "platform/application_host.h"

#include <clocale>
#include <cstdlib>

#include "platform/detail/app_state.h"
#include "platform/pooled_threads.h"

namespace platform {

void EnsureApplication(int& argc, char** argv, bool headless)
{
    if (QCoreApplication::instance())
        return;
    if (headless && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new detail::ZelvoxApplication(argc, argv);
    // The application object takes the locale from the environment; numbers
    // in files and reports are always written with the C locale's point.
    std::setlocale(LC_NUMERIC, "C");
    // The program ends when its main window closes, not when some last
    // window (a splash, a dialog) happens to close.
    QApplication::setQuitOnLastWindowClosed(false);
    KeepPooledThreadsReady();
}

}  // namespace platform
