/*
 * Feeds small JSON objects to ReadDrawingStyle and checks the style that comes back for text,
 * image and path kinds. A helper parses the JSON and unwraps the result, so a test can look
 * straight at one field. A malformed value can fall back to its default, but a number too large to
 * write yields no style at all, so the last test calls the reader directly to see whether there is
 * a result.
 */
#include "content/DrawingStyle.h"
#include "base/JsonText.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {
// value() throws when the item was refused, so use this only for JSON that must be accepted.
DrawingStyle Read(const std::string& json, DrawingStyle::Kind kind = DrawingStyle::Kind::Text,
                  int outputType = 0) {
    return ReadDrawingStyle(*json::Parse(json), kind, outputType).value();
}
} // namespace

TEST(DrawingStyle, CommonKeys) {
    // 450 loses a whole turn and becomes 90, but 360 is not reduced to 0 and -30 keeps its sign.
    EXPECT_EQ(Read("{\"rotate\": 450}").rotate, 90);
    EXPECT_EQ(Read("{\"rotate\": -30}").rotate, -30);
    EXPECT_EQ(Read("{\"rotate\": 360}").rotate, 360);
    const DrawingStyle placed = Read("{\"position\": [100, 200.5]}");
    EXPECT_EQ(placed.x, 100);
    EXPECT_EQ(placed.y, 200.5);
    // Three numbers are not cut down to two: the whole position is ignored and x stays 0.
    EXPECT_EQ(Read("{\"position\": [1, 2, 3]}").x, 0);
    // Names match by exact case, so "multiply" falls back to Normal, as does a name that is not
    // accepted.
    const std::pair<const char*, const char*> modes[] = {{"Multiply", "Multiply"},
                                                         {"Compatible", "Normal"},
                                                         {"", "Normal"},
                                                         {"multiply", "Normal"},
                                                         {"Luminosity", "Normal"}};
    for (const auto& [given, stored] : modes)
        EXPECT_EQ(Read(std::string("{\"blendMode\": \"") + given + "\"}").blendMode, stored) << given;
}

TEST(DrawingStyle, KindSpecificKeys) {
    const DrawingStyle text = Read("{\"text\": \"Hi\", \"fontSize\": 12, \"imageWidth\": 5}");
    EXPECT_EQ(text.text, "Hi");
    EXPECT_EQ(text.fontSize, 12);
    EXPECT_EQ(text.imageWidth, 0);
    EXPECT_EQ(Read("{}").fontSize, 1);
    const DrawingStyle image =
        Read("{\"imageWidth\": 50, \"imageHeight\": 60, \"text\": \"x\"}", DrawingStyle::Kind::Image);
    EXPECT_EQ(image.imageWidth, 50);
    EXPECT_EQ(image.imageHeight, 60);
    EXPECT_EQ(image.text, "");
    const DrawingStyle path =
        Read("{\"isStroke\": false, \"segments\": [[1, 2, 2, true], [1, 2], [3, 4, 0.5, false]]}",
             DrawingStyle::Kind::Path);
    EXPECT_FALSE(path.isStroke);
    // One segment of three is kept: the second has two values instead of four, and the third has
    // 0.5 where the kept one has the whole number 2.
    ASSERT_EQ(path.segments.size(), 1u);
    EXPECT_TRUE(path.segments[0].close);
}

TEST(DrawingStyle, ColoursAndAlpha) {
    const DrawingStyle style = Read("{\"strokeColor\": [300, 20.7, \"x\", 128], \"fillColor\": [1, 2]}");
    // Colour components wrap at 256 and lose their fraction: 300 becomes 44 and 20.7 becomes 20.
    // The string counts as 0 without spoiling its neighbours.
    EXPECT_EQ(style.strokeColour, (DrawingStyle::Colour{44, 20, 0, 128}));
    EXPECT_EQ(style.fillColour, (DrawingStyle::Colour{0, 0, 0, 255}));
    EXPECT_TRUE(style.NeedsExtGState());
    // Alpha does not wrap as the other components do: 300 gives 255, not 44.
    EXPECT_EQ(Read("{\"fillColor\": [0, 0, 0, 300]}").fillColour[3], 255);
    // Output types 1 and 2 force full opacity, whereas type 3 below keeps the 128.
    for (int archival : {1, 2})
        EXPECT_EQ(Read("{\"fillColor\": [0, 0, 255, 128]}", DrawingStyle::Kind::Text, archival).fillColour[3],
                  255);
    EXPECT_EQ(Read("{\"fillColor\": [0, 0, 255, 128]}", DrawingStyle::Kind::Text, 3).fillColour[3], 128);
}

TEST(DrawingStyle, LineKeysAndRanges) {
    const DrawingStyle style =
        Read("{\"lineCap\": 3, \"lineJoin\": 2, \"renderMode\": 7, \"charSpace\": 1.5, \"wordSpace\": -2, "
             "\"dashPhase\": 2.5, \"fillType\": -4}");
    EXPECT_EQ(style.lineCap, 0);
    EXPECT_EQ(style.lineJoin, 2);
    EXPECT_EQ(style.renderMode, 7);
    EXPECT_EQ(style.charSpace, 1.5);
    EXPECT_EQ(style.wordSpace, -2);
    EXPECT_EQ(style.dashPhase, 0);
    EXPECT_EQ(style.fillType, -4);
    EXPECT_EQ(Read("{\"renderMode\": 8}").renderMode, 0);
}

// 2^24 is the largest magnitude written; a number beyond it refuses the whole item, while a value of
// another type only leaves its key's default.
TEST(DrawingStyle, ANumberTooLargeToWriteRefusesTheItem) {
    using Kind = DrawingStyle::Kind;
    const std::pair<Kind, std::string> items[] = {
        {Kind::Path, R"({"segments": [[1, 2, 2, false], [3, X, 0, false]]})"},
        {Kind::Path, R"({"dashArray": [3, X]})"},
        {Kind::Path, R"({"lineWidth": X})"},
        {Kind::Path, R"({"miterLimit": X})"},
        {Kind::Text, R"({"position": [X, 0]})"},
        {Kind::Text, R"({"fontSize": X})"},
        {Kind::Text, R"({"charSpace": X})"},
        {Kind::Text, R"({"wordSpace": X})"},
        {Kind::Text, R"({"rotate": X})"},
        {Kind::Image, R"({"imageWidth": X, "imageHeight": 10})"},
        {Kind::Image, R"({"imageWidth": 10, "imageHeight": X})"},
    };
    for (const auto& [kind, item] : items) {
        // The init-capture is needed because C++17 does not let a lambda capture a structured
        // binding by name.
        auto with = [&item = item](const char* number) {
            std::string json = item;
            return json.replace(json.find('X'), 1, number);
        };
        EXPECT_TRUE(ReadDrawingStyle(*json::Parse(with("-16777216")), kind, 0)) << item;
        for (const char* tooLarge : {"16777217", "-1e308", "18446744073709551615"})
            EXPECT_FALSE(ReadDrawingStyle(*json::Parse(with(tooLarge)), kind, 0)) << with(tooLarge);
    }
    EXPECT_EQ(Read(R"({"lineWidth": "1e308"})", DrawingStyle::Kind::Path).lineWidth, 1);
}
