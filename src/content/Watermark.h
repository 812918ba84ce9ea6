#pragma once

#include "content/PDFPage.h"
#include "engine/IndirectObjectsReferenceRegistry.h"
#include "fonts/FindFont.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class PDFUsedFont;
class TextWatermark;
class ImageWatermark;

// A text or an image drawn once into a form XObject and painted on pages as a pagination artifact.
class Watermark {
public:
    enum class Kind { Text = 1, Image = 2 };
    virtual ~Watermark() = default;
    virtual Kind Type() const = 0;
    virtual const TextWatermark* AsText() const { return nullptr; }
    virtual const ImageWatermark* AsImage() const { return nullptr; }

    // A page's media box: the text form's box and the reference for centring.
    PDFRectangle box;
    std::optional<std::array<uint8_t, 3>> colour;
    std::optional<double> opacity;
    std::optional<double> rotate;
    // 0: placed at xpos, ypos; anything else: centred on the box.
    int positionType = 0;
    double xpos = 0, ypos = 0;
    // The opacity state written with the form; 0 for none.
    ObjectId extGStateNumber = 0;
};

class TextWatermark : public Watermark {
public:
    Kind Type() const override { return Kind::Text; }
    const TextWatermark* AsText() const override { return this; }

    std::string text;
    PDFUsedFont* font = nullptr;
    FallbackFinder fallback; // may be empty
    double fontSize = 1;
};

class ImageWatermark : public Watermark {
public:
    Kind Type() const override { return Kind::Image; }
    const ImageWatermark* AsImage() const override { return this; }

    std::vector<uint8_t> bytes;
    // Whole numbers; 0 when not given (the form then takes the picture's pixel size).
    double imageWidth = 0, imageHeight = 0;
};

// The form XObject a watermark was drawn into.
struct WatermarkForm {
    ObjectId id = 0;
};

// Reads the keys of the watermark JSON that apply to the watermark's kind. Archival output of the first
// part (pdfOutputType 1 and 2) keeps watermarks opaque. Refused: a number is too large to be written
// (see kLargestReal), and the watermark is not to be used.
enum class WatermarkJson { Read, NotAnObject, Refused };
WatermarkJson ReadWatermarkJson(const char* json, int pdfOutputType, Watermark& watermark);
// The "content" text of a text watermark's JSON, when it has one.
std::optional<std::string> WatermarkContent(const char* json);

} // namespace kestrel
