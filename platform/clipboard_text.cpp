#include "platform/clipboard_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include "platform/event_pump.h"

namespace platform {

namespace {

constexpr int kClipboardAttempts = 20;
constexpr int kClipboardWaitMs = 50;  // one second in all

QClipboard* SystemClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

}  // namespace

bool SetClipboardText(const std::string& text, std::string* error)
{
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard) {
        if (error) *error = "The clipboard is not available.";
        return false;
    }
    if (text.empty()) {
        clipboard->clear();  // an empty text leaves the clipboard empty
        return true;
    }
    const QString wanted = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Another program may hold the clipboard for a moment: set it again until
    // it shows our text, a bounded number of times.
    for (int attempt = 0; attempt < kClipboardAttempts; ++attempt) {
        clipboard->setText(wanted);
        const QMimeData* now = clipboard->mimeData();
        if (now && now->hasText() && now->text() == wanted) return true;
        DispatchPendingMessages(100);  // served as the message pump serves them
        QThread::msleep(kClipboardWaitMs);
    }
    if (error) *error = "The clipboard is in use by another program. The text was not copied.";
    return false;
}

std::optional<std::string> GetClipboardText()
{
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard) return std::nullopt;
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasText()) return std::nullopt;
    const QString text = data->text();
    if (text.isEmpty()) return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

}  // namespace platform
