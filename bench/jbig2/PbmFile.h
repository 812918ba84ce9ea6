// Binary PBM (P4) bitmaps as pdftoppm, jbig2dec and the scan simulator exchange them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PbmFile {
    int width = 0, height = 0;
    std::vector<uint8_t> rows; // (width + 7) / 8 bytes a row, top row first, 1 = black

    size_t stride() const { return (size_t(width) + 7) / 8; }
};

// False on anything but a well-formed P4 file.
bool ReadPbm(const std::string& path, PbmFile& pbm);
// The pixels (not the padding bits) that differ; -1 when the sizes differ.
long long DifferingPixels(const PbmFile& a, const PbmFile& b);
