#pragma once

#include "FontProgramStatus.h"

#include <vector>

namespace kestrel::fontprograms {

struct SfntTableData {
    uint32_t tag = 0;
    std::vector<uint8_t> bytes;
};

// The 32-bit sum of big-endian words, the last word padded with zero bytes.
uint32_t SfntChecksum(const uint8_t* bytes, size_t length);

// Lays out a stand-alone sfnt file: the directory sorted by tag, the tables in the order given, each on a
// four-byte boundary, every checksum computed and head.checkSumAdjustment set for the whole file.
std::vector<uint8_t> AssembleSfnt(uint32_t sfntVersion, const std::vector<SfntTableData>& tablesInFileOrder);

} // namespace kestrel::fontprograms
