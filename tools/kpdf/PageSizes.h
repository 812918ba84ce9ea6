#pragma once

#include <string>

namespace kpdf {

// A page size in whole points (what the library keeps of a configured size).
struct PageSize {
    int width = 0, height = 0;
};

// The value of images --page other than "fit": a paper name (a0 to a6, b4, b5, letter, legal, tabloid,
// ledger, executive), NAME-landscape for the same paper turned, or WxH with a unit after either number
// (pt, the default, mm, cm or in; a number without one takes the other's). False when it is none of these
// or a side is not 1 to 2^24 points once rounded.
bool ParsePageSize(const std::string& text, PageSize& size);

} // namespace kpdf
