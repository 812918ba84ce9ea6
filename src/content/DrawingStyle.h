#pragma once

#include "text/ShapedLine.h"

#include <json/value.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class IUsedFont;

// A word of a text item placed on its own: its baseline starts at x, y and it is scaled horizontally to
// advance width points (0: its own width).
struct PlacedWord {
    std::string text;
    double x = 0, y = 0, width = 0;
};

struct PathSegment {
    enum Kind { LineTo = 0, CurvePoint = 1, MoveTo = 2 };
    double x = 0, y = 0;
    int kind = LineTo;
    bool close = false;
};

// One drawing item (text, path or image placement) as the host's JSON describes it.
struct DrawingStyle {
    enum class Kind { Path = 1, Text = 2, Image = 3 };
    using Colour = std::array<uint8_t, 4>; // R, G, B, alpha (255 opaque)

    Kind kind = Kind::Path;
    int lineCap = 0;
    int lineJoin = 0;
    double dashPhase = 0;
    double miterLimit = 10;
    double lineWidth = 1;
    std::vector<double> dashArray;
    Colour fillColour{0, 0, 0, 255};
    Colour strokeColour{0, 0, 0, 255};
    IUsedFont* font = nullptr;
    double fontSize = 1;
    double charSpace = 0;
    double wordSpace = 0;
    int renderMode = 0;
    bool kerning = false;
    // The fonts for characters `font` lacks; empty for none.
    FallbackFinder fallback;
    std::vector<PathSegment> segments;
    int fillType = 0;
    bool isStroke = true;
    std::string text;
    std::vector<PlacedWord> words;
    double imageWidth = 0, imageHeight = 0;
    double x = 0, y = 0;
    double rotate = 0;
    std::string blendMode = "Normal";

    // Whether the item needs a graphic state for its opacity.
    bool NeedsExtGState() const { return strokeColour[3] != 255 || strokeColour[3] != fillColour[3]; }
    static bool IsBlack(const Colour& colour) { return colour[0] == 0 && colour[1] == 0 && colour[2] == 0; }
};

// Reads the keys of one drawing item; keys of the wrong type keep their defaults. Archival output of
// the first part (pdfOutputType 1 and 2) has no transparency, so alphas stay opaque there. None when a
// number of the item is too large to be written (see kLargestReal).
std::optional<DrawingStyle> ReadDrawingStyle(const Json::Value& item, DrawingStyle::Kind kind,
                                             int pdfOutputType);

} // namespace kestrel
