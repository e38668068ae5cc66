#pragma once
// The main window's commands that open the test dialog in its eleven modes
// (the inference tests and "Set Selection"), the computed-variable dialog
// and the two regression dialogs; each command opens a new modeless dialog.

#include <span>

class TKq7Window;

struct InferenceCommand {
    int id;
    int mode;  // Testverfahren mode
};

// Command and mode of every test-dialog opener.
std::span<const InferenceCommand> InferenceCommands();

// Commands of the computed-variable, multiple and logistic regression dialogs.
inline constexpr int kCmCompute = 11265;
inline constexpr int kCmMultipleRegression = 11302;
inline constexpr int kCmLogisticRegression = 11345;

void RegisterInferenceCommands(TKq7Window& window);
