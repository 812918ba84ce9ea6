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

// The font of a text item, by the name and style it asks.
using AppearanceFontFinder = std::function<IUsedFont*(const SystemFontRequest&)>;

// Every object element of the array becomes one item, in order; 4 when the value is not an array. A
// number too large to be written marks the reals reader as refused.
int ReadAppearanceItems(json::RealReader& reals, const Json::Value& array,
                        const AppearanceFontFinder& findFont, AppearanceItems& items);

} // namespace kestrel
