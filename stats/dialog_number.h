#pragma once
// Numbers typed into dialog edits, by the rule of every dialog's fields
// (numeric/typed_number.h): empty or unreadable text reads as 0, and no
// text reads as NaN or an infinity.

#include <string>

double ReadDialogNumber(const std::string& text);
