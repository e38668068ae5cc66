#pragma once
// Numbers typed into dialog edits: a decimal number with a decimal point at
// the start of the text; reading stops at the first character that cannot
// continue it, and empty or unreadable text reads as 0. By the rule of
// every dialog's fields (numeric/typed_number.h) no text reads as NaN or
// an infinity.

#include <string>

double ReadDialogNumber(const std::string& text);
