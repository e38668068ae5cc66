/*
 * Passes dialog text to the shared number parser without further rules.
 */
#include "stats/dialog_number.h"

#include "numeric/typed_number.h"

double ReadDialogNumber(const std::string& text) { return TypedDecimalNumber(text); }
