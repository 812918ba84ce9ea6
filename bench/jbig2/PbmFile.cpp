/*
 * Loads a binary PBM into packed rows and counts the pixels in which two such bitmaps differ.
 * ReadPbm parses the header through ReadField, then takes the bits in one read.
 */
#include "PbmFile.h"

#include <fstream>
#include <limits>

namespace {

// Skips white space and # comments before the number.
bool ReadField(std::istream& in, int& value) {
    while (in) {
        const int c = in.peek();
        if (c == '#')
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        else if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            in.get();
        else
            break;
    }
    in >> value;
    return bool(in);
}

} // namespace

bool ReadPbm(const std::string& path, PbmFile& pbm) {
    std::ifstream in(path, std::ios::binary);
    char magic[2] = {0, 0};
    in.read(magic, 2);
    if (!in || magic[0] != 'P' || magic[1] != '4' || !ReadField(in, pbm.width) ||
        !ReadField(in, pbm.height) || pbm.width <= 0 || pbm.height <= 0 || pbm.width > 65535 ||
        pbm.height > 65535)
        return false;
    // Exactly one byte is dropped, since the first bitmap byte may itself look like white space.
    in.get(); // the single whitespace byte before the bits
    pbm.rows.resize(pbm.stride() * size_t(pbm.height));
    in.read(reinterpret_cast<char*>(pbm.rows.data()), std::streamsize(pbm.rows.size()));
    // A file with too few bytes fails here.
    return bool(in);
}

long long DifferingPixels(const PbmFile& a, const PbmFile& b) {
    if (a.width != b.width || a.height != b.height)
        return -1;
    long long count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            // x stops at the width, so padding bits are never compared.
            const size_t at = size_t(y) * a.stride() + size_t(x) / 8;
            const int bit = 7 - x % 8;
            count += (a.rows[at] >> bit & 1) != (b.rows[at] >> bit & 1);
        }
    return count;
}
