#pragma once

#include "CffDict.h"
#include "CffIndex.h"

#include <deque>
#include <map>
#include <string>

namespace kestrel::fontprograms {

// Builds the String INDEX of a subset from the strings it still refers to: glyph names of kept glyphs
// and the names in its DICTs. Standard strings keep their SIDs; the others get new ones in first-use order.
class CffStringRemapper {
public:
    explicit CffStringRemapper(const CffIndex& sourceStrings) : source_(sourceStrings) {}

    // The subset's SID for a source SID, or -1 when the source SID names no string.
    int Map(uint16_t sourceSid);
    // The subset's SID for a string that is not in the source.
    int Add(const std::string& text);
    // Rewrites the SID operands of DICT entries; an entry naming no string is left out.
    std::vector<CffDictEntry> MapDict(const std::vector<CffDictEntry>& entries);
    std::vector<ByteSpan> Strings() const { return strings_; }

private:
    const CffIndex& source_;
    std::map<uint16_t, int> mapped_;
    std::vector<ByteSpan> strings_;
    std::deque<std::string> owned_;
};

} // namespace kestrel::fontprograms
