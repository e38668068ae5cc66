#include "platform/draw/clipboard_picture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QThread>

#include "platform/draw/bitmap_dc.h"
#include "platform/event_pump.h"

namespace platform {

namespace {

constexpr int kClipboardAttempts = 20;
constexpr int kClipboardWaitMs = 50;  // one second in all

}  // namespace

bool CopyPictureToClipboard(const BitmapDC& bitmap, const std::vector<std::uint8_t>& emfBytes, std::string* error)
{
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard) {
        if (error) *error = "The clipboard is not available.";
        return false;
    }
    const QImage image(reinterpret_cast<const uchar*>(bitmap.Pixels()), bitmap.Width(), bitmap.Height(),
                       QImage::Format_RGB32);
    const QByteArray emf(reinterpret_cast<const char*>(emfBytes.data()), qsizetype(emfBytes.size()));
    // Another program may hold the clipboard for a moment: take it again until
    // it shows our picture, a bounded number of times.
    for (int attempt = 0; attempt < kClipboardAttempts; ++attempt) {
        auto* data = new QMimeData;
        data->setImageData(image.copy());
        if (!emf.isEmpty()) data->setData(kEmfMimeType, emf);
        clipboard->setMimeData(data);
        const QMimeData* now = clipboard->mimeData();
        if (now && now->hasImage() && (emf.isEmpty() || now->hasFormat(kEmfMimeType))) return true;
        DispatchPendingMessages(100);  // served as the message pump serves them
        QThread::msleep(kClipboardWaitMs);
    }
    if (error) *error = "The clipboard is in use by another program. The picture was not copied.";
    return false;
}

}  // namespace platform
