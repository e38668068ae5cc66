/*
 * Chooses the client while the base frame is being built; a new TKq7Window starts without parent
 * or title.
 */
#include "app/TSDIDecFrame.h"

#include "app/TKq7Window.h"

TSDIDecFrame::TSDIDecFrame(platform::Window* parent, const std::string& title, const std::string& argument,
                           platform::Window* client, bool)
    : platform::Frame(parent, title, client ? client : new TKq7Window(nullptr, argument, std::string()))
{
}
