#pragma once

#include "BigEndianWriter.h"
#include "FontProgramStatus.h"

#include <vector>

namespace kestrel::fontprograms {

// A CFF INDEX: a counted list of byte strings.
class CffIndex {
public:
    // Reads the INDEX starting at `offset` of `cff`; `end` receives the offset just past it.
    static FontProgramStatus Read(ByteSpan cff, size_t offset, CffIndex& index, size_t& end);

    size_t Count() const { return items_.size(); }
    ByteSpan Item(size_t i) const { return items_[i]; }
    const std::vector<ByteSpan>& Items() const { return items_; }

private:
    std::vector<ByteSpan> items_;
};

// Writes an INDEX with the smallest offset size that holds its data.
void WriteCffIndex(BigEndianWriter& out, const std::vector<ByteSpan>& items);
size_t CffIndexSize(const std::vector<ByteSpan>& items);

} // namespace kestrel::fontprograms
