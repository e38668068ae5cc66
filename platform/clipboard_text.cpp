#include "platform/clipboard_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <algorithm>

#include "platform/event_pump.h"

namespace platform {

namespace {

constexpr int kClipboardAttempts = 20;
constexpr int kClipboardWaitMs = 50;  // one second in all

QClipboard* SystemClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// Puts the text on the clipboard and checks that it stays there.
bool SetText(const QString& wanted, std::string* error)
{
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard) {
        if (error) *error = "The clipboard is not available.";
        return false;
    }
    if (wanted.isEmpty()) {
        clipboard->clear();  // an empty text leaves the clipboard empty
        return true;
    }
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

}  // namespace

bool SetClipboardText(const std::string& text, std::string* error)
{
    if (!SystemClipboard()) {
        if (error) *error = "The clipboard is not available.";
        return false;
    }
    return SetText(QString::fromUtf8(text.data(), qsizetype(text.size())), error);
}

struct ClipboardTextBuilder::Text {
    QString text;
};

ClipboardTextBuilder::ClipboardTextBuilder(std::size_t bytes) : text_(std::make_unique<Text>())
{
    // A UTF-8 text has no more UTF-16 units than bytes.
    text_->text.reserve(qsizetype(bytes));
}

ClipboardTextBuilder::~ClipboardTextBuilder() = default;

void ClipboardTextBuilder::Append(std::string_view piece)
{
    text_->text.append(QString::fromUtf8(piece.data(), qsizetype(piece.size())));
}

bool ClipboardTextBuilder::Set(std::string* error) { return SetText(text_->text, error); }

std::optional<std::string> GetClipboardText()
{
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard) return std::nullopt;
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasText()) return std::nullopt;
    const QString text = data->text();
    if (text.isEmpty()) return std::nullopt;
    // A table of millions of cells is converted a slice at a time, with the
    // windows served between slices; a slice never ends inside a surrogate
    // pair.
    constexpr qsizetype kSlice = qsizetype(1) << 22;
    std::string bytes;
    bytes.reserve(std::size_t(text.size()));
    for (qsizetype from = 0; from < text.size();) {
        qsizetype length = std::min(kSlice, text.size() - from);
        if (from + length < text.size() && text.at(from + length - 1).isHighSurrogate())
            --length;
        const QByteArray slice = QStringView(text).sliced(from, length).toUtf8();
        bytes.append(slice.constData(), std::size_t(slice.size()));
        from += length;
        if (from < text.size()) DispatchPendingMessages(100);
    }
    return bytes;
}

}  // namespace platform
