#pragma once
// Plain text on the system clipboard. The program's text is UTF-8, and so
// is what these functions take and give.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Puts text on the clipboard as plain text, replacing what it held. A busy
// clipboard is retried a bounded number of times; false with a reason when
// it stays busy or there is no clipboard.
bool SetClipboardText(const std::string& text, std::string* error = nullptr);

// The clipboard's plain text; nothing when it holds no text (empty, or only
// a picture or other data).
std::optional<std::string> GetClipboardText();

// A long text put together for the clipboard a piece at a time: the
// clipboard keeps its own copy in another encoding, and making that copy of
// a hundred megabytes at once would leave the windows unserved for a second.
// Between two pieces the caller can serve them (and stop).
class ClipboardTextBuilder {
public:
    // bytes: the whole text's UTF-8 length, or an estimate of it.
    explicit ClipboardTextBuilder(std::size_t bytes);
    ~ClipboardTextBuilder();
    ClipboardTextBuilder(const ClipboardTextBuilder&) = delete;
    ClipboardTextBuilder& operator=(const ClipboardTextBuilder&) = delete;

    // A piece of UTF-8 that ends with a whole character.
    void Append(std::string_view piece);
    // Puts the text on the clipboard as SetClipboardText does.
    bool Set(std::string* error = nullptr);

private:
    struct Text;
    std::unique_ptr<Text> text_;
};

}  // namespace platform
