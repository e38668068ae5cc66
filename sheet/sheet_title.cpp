/*
 * Builds the caption texts for the sheet's states from a path and marks a caption as modified.
 */
#include "sheet/sheet_title.h"

#include "sheet/text_codec.h"

std::string FileTitleOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The search starts after the last slash, so points in folder names don't count:
    // "/a.b/run.2.dat" gives "run".
    const auto point = name.find('.');
    if (point != std::string::npos)
        name.resize(point);
    return name;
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
    // Cutting by characters, not bytes, keeps a multibyte character whole. The mark adds 11 more,
    // so the result has at most 460 characters.
    return Utf8Prefix(title, 449) + kModifiedMark;
}
