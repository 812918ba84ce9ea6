#pragma once

#include "base/RealReader.h"
#include "content/DrawingStyle.h"
#include "platform/SystemFonts.h"

#include <json/value.h>

#include <functional>
#include <string>
#include <vector>

namespace kestrel {

// One drawing of an annotation's appearance, in page coordinates. Only the path and text keys of the
// style are used; its colours stay opaque.
struct AppearanceItem {
    enum class Kind { Nothing = 0, Path = 1, Text = 2 };
    Kind kind = Kind::Nothing;
    DrawingStyle style;
    std::string fontName;
};
using AppearanceItems = std::vector<AppearanceItem>;

// Sets the font of a text item (and the fonts for the characters it lacks) by the name and style it
// asks; the style's font stays null when none can be had.
using AppearanceFontFinder = std::function<void(const SystemFontRequest&, DrawingStyle&)>;

// Every object element of the array becomes one item, in order; 4 when the value is not an array. A
// number too large to be written marks the reals reader as refused.
int ReadAppearanceItems(json::RealReader& reals, const Json::Value& array,
                        const AppearanceFontFinder& findFont, AppearanceItems& items);

} // namespace kestrel
