#include "platform/application_host.h"

#include <cstdlib>

#include "platform/detail/app_state.h"

namespace platform {

void EnsureApplication(int& argc, char** argv, bool headless)
{
    if (QCoreApplication::instance())
        return;
    if (headless && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new detail::ZelvoxApplication(argc, argv);
    // The program ends when its main window closes, not when some last
    // window (a splash, a dialog) happens to close.
    QApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace platform
