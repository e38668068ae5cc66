// Entry of the program: the toolkit's start-up, the resources, then OwlMain.

#include "app/OwlMain.h"
#include "platform/application_host.h"
#include "resources/register_all.h"

int main(int argc, char** argv)
{
    platform::EnsureApplication(argc, argv, false);
    resources::RegisterAll();
    return OwlMain(argc, argv);
}
