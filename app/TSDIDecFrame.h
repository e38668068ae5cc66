#pragma once
// The decorated frame of the program; without a client of its own it
// creates the main window TKq7Window around the command-line argument.

#include <string>

#include "platform/frame.h"

class TSDIDecFrame : public platform::Frame {
public:
    TSDIDecFrame(platform::Window* parent, const std::string& title, const std::string& argument,
                 platform::Window* client = nullptr, bool trackMenuSelection = false);
};
