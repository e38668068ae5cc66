/*
 * Paints a recurrence matrix pixel by pixel, offers it to the clipboard and saves it to disk. The
 * outcome depends on the file alone. A pair of callbacks joins this delivery to a save dialog that
 * supplies the path.
 */
#include "numeric/recurrence_plot_bitmap.h"

#include <vector>

#include "platform/draw/bitmap_dc.h"
#include "platform/draw/clipboard_picture.h"
#include "platform/messages.h"
#include "platform/questions.h"

bool DeliverRecurrencePlot(const RecurrencePlotImage& image, const std::string& path, std::string* error)
{
    if (image.side <= 0) {
        if (error)
            *error = "empty picture";
        return false;
    }
    platform::BitmapDC bitmap(image.side, image.side);  // starts white
    const platform::Color black(0, 0, 0);
    // The matrix is read row by row and needs side * side entries: with side 100, y = 2 and x = 5
    // read entry 205.
    for (int y = 0; y < image.side; ++y)
        for (int x = 0; x < image.side; ++x)
            if (image.black[static_cast<std::size_t>(y) * image.side + x])
                bitmap.SetPixel(x, y, black);
    std::string clipboardError;
    platform::CopyPictureToClipboard(bitmap, {}, &clipboardError);
    const bool written = bitmap.SaveBmp(path, 1, error);
    // The clipboard's reason is passed on only after a successful write, so it cannot replace the
    // reason of a failed one.
    if (error && written && !clipboardError.empty())
        *error = clipboardError;
    return written;
}

RecurrencePlotOutput StandardRecurrencePlotOutput(platform::Window* owner)
{
    RecurrencePlotOutput output;
    // Captures the bare owner pointer, so the window must outlive the callback; on cancel path
    // stays unchanged.
    output.choosePath = [owner](std::string& path) {
        platform::FileDialogData data;
        data.title = kRecurrencePlotDialogTitle;
        data.filter = kRecurrencePlotFilter;
        data.defaultExtension = kRecurrencePlotExtension;
        if (!platform::GetSaveFileName(owner, data))
            return false;
        path = data.fileName;
        return true;
    };
    output.deliver = [](const RecurrencePlotImage& image, const std::string& path) {
        if (!DeliverRecurrencePlot(image, path, nullptr))
            platform::MessageBox(nullptr, kRecurrencePlotWriteError, kRecurrencePlotWriteErrorCaption,
                                 platform::MB_OK);
    };
    return output;
}
