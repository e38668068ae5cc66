#include "platform/application_host.h"

int main(int argc, char** argv)
{
    platform::EnsureApplication(argc, argv, false);
    return 0;
}
