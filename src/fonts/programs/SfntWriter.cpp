/*
 * Builds an sfnt file in memory in two passes over the same table list. AssembleSfnt first works
 * out checksums and offsets without writing a byte, then writes the offset table, the tag-sorted
 * directory and the padded table data, so the rounding of offsets in the first pass has to match
 * the padding in the second. The checksum adjustment inside head comes last, because it depends on
 * the finished bytes.
 */
#include "SfntWriter.h"

#include "BigEndianWriter.h"
#include "SfntFace.h"

#include <algorithm>

namespace kestrel::fontprograms {

namespace {

constexpr size_t kHeadChecksumAdjustmentOffset = 8;
constexpr uint32_t kChecksumMagic = 0xB1B0AFBA;

struct DirectoryEntry {
    uint32_t tag;
    uint32_t checksum;
    uint32_t offset;
    uint32_t length;
};

// The three search fields come from the largest power of two not above tableCount. For 10 tables
// power is 8 and log2 is 3, which writes 128, 3 and 160 - 128 = 32.
void WriteOffsetTable(BigEndianWriter& out, uint32_t sfntVersion, size_t tableCount) {
    unsigned power = 1;
    unsigned log2 = 0;
    while (power * 2 <= tableCount) {
        power *= 2;
        ++log2;
    }
    out.U32(sfntVersion);
    out.U16(static_cast<uint32_t>(tableCount));
    out.U16(16 * power);
    out.U16(log2);
    out.U16(static_cast<uint32_t>(16 * tableCount - 16 * power));
}

// head is summed with its checkSumAdjustment taken as zero, whatever the caller left there.
uint32_t TableChecksum(const SfntTableData& table) {
    if (table.tag != SfntTag("head") || table.bytes.size() < kHeadChecksumAdjustmentOffset + 4) {
        return SfntChecksum(table.bytes.data(), table.bytes.size());
    }
    std::vector<uint8_t> head = table.bytes;
    std::fill_n(head.begin() + kHeadChecksumAdjustmentOffset, 4, uint8_t(0));
    return SfntChecksum(head.data(), head.size());
}

} // namespace

uint32_t SfntChecksum(const uint8_t* bytes, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k) {
            // Bytes past the end count as zero: 00 00 00 01 80 gives the words 1 and 0x80000000.
            // The sum wraps modulo 2^32, as the format expects.
            word = (word << 8) | (i + k < length ? bytes[i + k] : 0);
        }
        sum += word;
    }
    return sum;
}

std::vector<uint8_t> AssembleSfnt(uint32_t sfntVersion, const std::vector<SfntTableData>& tablesInFileOrder) {
    const size_t tableCount = tablesInFileOrder.size();
    size_t offset = 12 + 16 * tableCount;
    std::vector<DirectoryEntry> directory;
    for (const SfntTableData& table : tablesInFileOrder) {
        uint32_t length = static_cast<uint32_t>(table.bytes.size());
        directory.push_back({table.tag, TableChecksum(table), static_cast<uint32_t>(offset), length});
        offset += (length + 3u) & ~3u;
    }
    std::vector<DirectoryEntry> sorted = directory;
    std::sort(sorted.begin(), sorted.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.tag < b.tag; });

    BigEndianWriter out;
    WriteOffsetTable(out, sfntVersion, tableCount);
    for (const DirectoryEntry& entry : sorted) {
        out.U32(entry.tag);
        out.U32(entry.checksum);
        out.U32(entry.offset);
        out.U32(entry.length);
    }
    size_t headOffset = 0;
    bool hasHead = false;
    for (const SfntTableData& table : tablesInFileOrder) {
        if (table.tag == SfntTag("head") && table.bytes.size() >= kHeadChecksumAdjustmentOffset + 4) {
            headOffset = out.Size();
            hasHead = true;
        }
        out.Append(table.bytes);
        out.PadTo4();
    }
    if (hasHead) {
        // The adjustment must be zero while the file is summed; callers hand head in with any value.
        out.PatchU32(headOffset + kHeadChecksumAdjustmentOffset, 0);
        uint32_t fileSum = SfntChecksum(out.Bytes().data(), out.Size());
        // Once this is stored the file sums to kChecksumMagic modulo 2^32. The directory checksum
        // of head stays right because it was taken with this field as zero.
        out.PatchU32(headOffset + kHeadChecksumAdjustmentOffset, kChecksumMagic - fileSum);
    }
    return out.Release();
}

} // namespace kestrel::fontprograms
