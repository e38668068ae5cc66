#pragma once
// Large arrays that are filled at once (a loaded work sheet, a big bitmap)
// are better backed by huge pages where the system allows them: touching
// them first then costs a few hundred page faults instead of tens of
// thousands. Only the time changes, never the contents.

#include <cstddef>

// Asks for huge pages on the whole 2 MB pages inside [begin, begin + bytes);
// call it before the memory is first written. Does nothing for smaller
// ranges or where the system refuses.
void PreferHugePages(const void* begin, std::size_t bytes);
