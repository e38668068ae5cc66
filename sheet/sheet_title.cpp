#include "sheet/sheet_title.h"

#include "numeric/text_functions.h"
#include "sheet/utf8_text.h"

std::string FileTitleOf(const std::string& path)
{
    std::string title = path;
    return FileTitle(title);
}

std::string SheetTitleText(SheetTitleState state, const std::string& path)
{
    switch (state) {
    case SheetTitleState::Loaded:
        return "Zelvox - [" + FileTitleOf(path) + "] - loaded";
    case SheetTitleState::Saved:
        return "Zelvox - [" + FileTitleOf(path) + "] - saved";
    case SheetTitleState::Reload:
        return "Zelvox - [" + FileTitleOf(path) + "] - reload";
    case SheetTitleState::NotSaved:
        return "Zelvox - not saved";
    case SheetTitleState::Cleared:
        return "Zelvox - cleared";
    }
    return {};
}

std::string TitleWithModifiedMark(const std::string& title)
{
    return Utf8Prefix(title, 449) + kModifiedMark;
}
