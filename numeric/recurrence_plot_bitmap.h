#pragma once
// The recurrence plot as a picture: a white bitmap with a black pixel per
// recurrent pair, put on the clipboard and written as a two-colour BMP file.

#include <string>

#include "numeric/kernels_recurrence.h"

namespace platform {
class Window;
}

// Texts of the save dialog and of the failure message that the dialog code
// installing RecurrenceKernels::SetPlotOutput shows around this.
inline constexpr const char* kRecurrencePlotDialogTitle = "Save Recurrence Plot";
inline constexpr const char* kRecurrencePlotFilter = "Bitmap (*.bmp)|*.bmp|";
inline constexpr const char* kRecurrencePlotExtension = "bmp";
inline constexpr const char* kRecurrencePlotWriteError = "Disk error saving bitmap!";
inline constexpr const char* kRecurrencePlotWriteErrorCaption = "Sorry!";

// Puts the plot on the clipboard and writes it to `path`. Returns false when
// the file could not be written (reason in `error`); a busy clipboard is
// reported in `error` too but does not stop the file from being written.
bool DeliverRecurrencePlot(const RecurrencePlotImage& image, const std::string& path, std::string* error);

// The program's way out for the plot: the save dialog over `owner`, then the
// clipboard and the file; a failed write shows "Disk error saving bitmap!"
// (caption "Sorry!", no owner) and the run goes on.
RecurrencePlotOutput StandardRecurrencePlotOutput(platform::Window* owner);
