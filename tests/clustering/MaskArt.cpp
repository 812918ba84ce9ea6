/*
 * Converts between text pictures and masks, with rows from top to bottom and one character per
 * pixel.
 */
#include "MaskArt.h"

namespace clusteringtest {

colourclustering::MaskBitmap MaskFromArt(const std::vector<std::string>& rows) {
    colourclustering::MaskBitmap mask;
    mask.height = static_cast<int32_t>(rows.size());
    // The first row sets the width. Pixels are appended row after row, so all rows must have equal
    // length or later ones would shift.
    mask.width = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
    for (const std::string& row : rows) {
        for (const char c : row) {
            mask.pixels.push_back(c == '#' ? 1 : 0);
        }
    }
    return mask;
}

std::vector<std::string> ArtFromMask(const colourclustering::MaskBitmap& mask) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < mask.height; ++y) {
        std::string row;
        for (int32_t x = 0; x < mask.width; ++x) {
            // Any non-zero value is drawn as '#'.
            row += mask.At(x, y) != 0 ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace clusteringtest
