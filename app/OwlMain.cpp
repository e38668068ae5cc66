/*
 * Runs the splash to its end and destroys it before the application is built.
 */
#include "app/OwlMain.h"

#include <string>

#include "app/Logo.h"
#include "app/TKq7App.h"

int OwlMain(int argc, char* argv[])
{
    const std::string argument = argc > 1 ? argv[1] : "-";
    {
        Logo splash(nullptr);
        splash.Execute();
    }
    TKq7App app(argument);
    return app.Run();
}
