#pragma once
// The frame-title texts that tell the sheet's state.

#include <string>

enum class SheetTitleState { Loaded, Saved, Reload, NotSaved, Cleared };

inline constexpr const char* kModifiedMark = " (modified)";

// The file's name without folder and extension (cut at its first point).
std::string FileTitleOf(const std::string& path);

// "Zelvox - [%s] - loaded" and the others; path is used by the first three.
std::string SheetTitleText(SheetTitleState state, const std::string& path = {});

// The title with " (modified)" appended; the title is read up to 449 characters.
std::string TitleWithModifiedMark(const std::string& title);
