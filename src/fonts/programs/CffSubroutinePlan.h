#pragma once

#include "Type2CharstringScanner.h"

#include <deque>

namespace kestrel::fontprograms {

// How a subset writes its subroutines, from what the scanner learnt about the kept glyphs:
// - renumbered: only the called subroutines are kept and every call is rewritten to its new number;
// - else, when calls are known but not rewritable, uncalled subroutines become a bare return;
// - else (numbers computed at run time) every subroutine is kept as it is.
class CffSubroutinePlan {
public:
    explicit CffSubroutinePlan(const Type2CharstringScanner& scanner);

    std::vector<ByteSpan> GlobalSubrs();
    std::vector<ByteSpan> LocalSubrs(size_t fontDict);
    // A kept charstring (glyph or subroutine) with its calls renumbered when the plan renumbers.
    ByteSpan CharString(ByteSpan original);

private:
    struct Numbering {
        std::vector<int> newIndexOf; // -1 for a subroutine that is dropped
        size_t newCount = 0;
        size_t oldCount = 0;
    };

    std::vector<ByteSpan> Subrs(const CffIndex& subrs, const std::vector<bool>& used);
    const Numbering& NumberingOf(const Type2CharstringScanner::CallSite& site) const;

    const Type2CharstringScanner& scanner_;
    bool renumber_;
    Numbering global_;
    std::vector<Numbering> locals_;
    std::deque<std::vector<uint8_t>> owned_;
};

} // namespace kestrel::fontprograms
