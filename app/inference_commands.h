#pragma once
// The main window's commands that open the test dialog in its eleven modes
// (the inference tests and "Set Selection") and the computed-variable
// dialog; each command opens a new modeless dialog.

#include <span>

class TKq7Window;

struct InferenceCommand {
    int id;
    int mode;  // Testverfahren mode
};

// Command and mode of every test-dialog opener.
std::span<const InferenceCommand> InferenceCommands();

// Command of the computed-variable dialog.
inline constexpr int kCmCompute = 11265;

void RegisterInferenceCommands(TKq7Window& window);
