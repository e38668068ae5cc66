// The series workspace's hand-over of a text to the word processor.

#include "numeric/TDataVerwaltenNew.h"
#include "platform/clipboard_text.h"
#include "platform/messages.h"
#include "platform/questions.h"

void TDataVerwaltenNew::PasteIntoWord(const std::string& text)
{
    const unsigned icon = platform::MB_OK | platform::MB_ICONWARNING;
    std::string error;
    if (!platform::SetClipboardText(text, &error)) {
        platform::MessageBox(Parent(), error, "Warning", icon);
        return;
    }
    // The text stays on the clipboard for the user to paste.
    platform::MessageBox(Parent(), "Cannot find Word Application. Sorry.", "Warning", icon);
}
