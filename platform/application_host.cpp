#include "platform/application_host.h"

#include <QApplication>
#include <cstdlib>

namespace platform {

void EnsureApplication(int& argc, char** argv, bool headless)
{
    if (QCoreApplication::instance())
        return;
    if (headless && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new QApplication(argc, argv);
}

}  // namespace platform
