#include "sheet/WordProcessorPaste.h"

#include "platform/clipboard_text.h"
#include "platform/messages.h"
#include "platform/questions.h"

void PasteIntoWord(platform::Window* owner, const std::string& text)
{
    const unsigned icon = platform::MB_OK | platform::MB_ICONWARNING;
    std::string error;
    if (!platform::SetClipboardText(text, &error)) {
        platform::MessageBox(owner, error, "Warning", icon);
        return;
    }
    // The text stays on the clipboard for the user to paste.
    platform::MessageBox(owner, "Cannot find Word Application. Sorry.", "Warning", icon);
}
