#include "TextLayer.h"

#include "JsonString.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace kpdf {

namespace {

// The face the layer is drawn in (embedded as a subset with its ToUnicode map, as every face is): any
// face shows invisible text, one with wide coverage finds a glyph for most characters recognised.
const char kLayerFont[] = "DejaVu Sans";
// Its ascender and descender together, in ems: text extraction boxes a word from the one to the other,
// so a font size of the line's height over this boxes the words as high as their line.
constexpr double kLayerFontExtent = 0.928 + 0.236;

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

int AddTextLayer(PdfWriter* writer, PdfPage* page, const kestrelocr::PageText& text, const PageBox& box) {
    if (text.width <= 0 || text.height <= 0)
        return PDF_OK;
    const double sx = box.width / text.width, sy = box.height / text.height;
    for (const auto& block : text.blocks)
        for (const auto& line : block.lines) {
            // The letters from the ascenders to the descenders: the engine's row height, else the line's.
            const double size = (line.size > 0 ? line.size : line.box.Height()) * sy / kLayerFontExtent;
            std::string words;
            for (size_t i = 0; i < line.words.size(); ++i) {
                const auto& word = line.words[i];
                const double baseline = line.baseline.At((word.box.left + word.box.right) / 2.0);
                words += std::string(words.empty() ? "" : ", ") +
                         "{\"text\": " + JsonString(i + 1 < line.words.size() ? word.text + " " : word.text) +
                         ", \"position\": [" + Number(box.x + word.box.left * sx) + ", " +
                         Number(box.y + box.height - baseline * sy) +
                         "], \"width\": " + Number(std::max(1, word.box.Width()) * sx) + "}";
            }
            const std::string item = "{\"renderMode\": 3, \"fontSize\": " + Number(std::max(size, 1.0)) +
                                     ", \"words\": [" + words + "]}";
            if (const int code = AddTextToPage(writer, page, item.c_str(), nullptr, 0, kLayerFont);
                code != PDF_OK)
                return code;
        }
    return PDF_OK;
}

} // namespace kpdf
