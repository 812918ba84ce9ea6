/*
 * Reads and writes the CFF INDEX layout: a 16-bit count, an offset size, count + 1 offsets, then
 * the data. Read turns it into spans that point into the source bytes without copying them.
 * CffIndexSize and WriteCffIndex share DataSize and OffsetSize, so the size computed in advance
 * matches what is written.
 */
#include "CffIndex.h"

#include "BigEndianReader.h"

namespace kestrel::fontprograms {

namespace {

size_t DataSize(const std::vector<ByteSpan>& items) {
    size_t total = 0;
    for (const ByteSpan& item : items) {
        total += item.size;
    }
    return total;
}

// Takes the final offset, which is one more than the data size: 254 bytes of data still fit
// one-byte offsets, while 255 bytes give offset 256 and need two.
unsigned OffsetSize(size_t lastOffset) {
    if (lastOffset < 0x100) {
        return 1;
    }
    if (lastOffset < 0x10000) {
        return 2;
    }
    return lastOffset < 0x1000000 ? 3 : 4;
}

} // namespace

FontProgramStatus CffIndex::Read(ByteSpan cff, size_t offset, CffIndex& index, size_t& end) {
    index.items_.clear();
    BigEndianReader reader(cff, offset);
    uint16_t count = reader.U16();
    if (!reader.Ok()) {
        return FontProgramStatus::Truncated;
    }
    // An empty INDEX is just its count, with no offset size or offsets after it.
    if (count == 0) {
        end = reader.Position();
        return FontProgramStatus::Ok;
    }
    unsigned offsetSize = reader.U8();
    if (!reader.Ok()) {
        return FontProgramStatus::Truncated;
    }
    if (offsetSize < 1 || offsetSize > 4) {
        return FontProgramStatus::Malformed;
    }
    // Checks the whole offset array at once, so the reads below need no checks of their own.
    if (!cff.Contains(reader.Position(), (size_t(count) + 1) * offsetSize)) {
        return FontProgramStatus::Truncated;
    }
    // Offsets count from the byte before the data.
    const size_t dataStart = reader.Position() + (size_t(count) + 1) * offsetSize - 1;
    index.items_.reserve(count);
    // With two items of 3 and 2 bytes at position 0, the offsets are 1, 4 and 6 and dataStart is
    // 5, so the items begin at 6 and 9 and end becomes 11.
    uint32_t previous = reader.UN(offsetSize);
    if (previous != 1) {
        return FontProgramStatus::Malformed;
    }
    for (uint16_t i = 0; i < count; ++i) {
        uint32_t next = reader.UN(offsetSize);
        // Offsets may repeat, which gives an empty item, but must not fall, or the unsigned
        // subtraction below would wrap.
        if (next < previous) {
            return FontProgramStatus::Malformed;
        }
        if (!cff.Contains(dataStart + previous, next - previous)) {
            return FontProgramStatus::Truncated;
        }
        index.items_.push_back(cff.Sub(dataStart + previous, next - previous));
        previous = next;
    }
    end = dataStart + previous;
    return FontProgramStatus::Ok;
}

size_t CffIndexSize(const std::vector<ByteSpan>& items) {
    if (items.empty()) {
        return 2;
    }
    size_t data = DataSize(items);
    // Three bytes for count and offset size, then the offsets and the data. Items of 3 and 2 bytes
    // need 3 + 3 * 1 + 5 = 11.
    return 3 + (items.size() + 1) * OffsetSize(data + 1) + data;
}

void WriteCffIndex(BigEndianWriter& out, const std::vector<ByteSpan>& items) {
    out.U16(static_cast<uint32_t>(items.size()));
    if (items.empty()) {
        return;
    }
    unsigned offsetSize = OffsetSize(DataSize(items) + 1);
    out.U8(offsetSize);
    uint32_t offset = 1;
    out.UN(offset, offsetSize);
    for (const ByteSpan& item : items) {
        offset += static_cast<uint32_t>(item.size);
        out.UN(offset, offsetSize);
    }
    for (const ByteSpan& item : items) {
        out.Append(item);
    }
}

} // namespace kestrel::fontprograms
