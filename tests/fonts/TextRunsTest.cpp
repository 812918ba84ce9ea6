// Which lines are shaped, and how a line falls into runs: the bidirectional order, left to right, and
// the script of each run.
#include "base/Utf8Text.h"
#include "engine/UnicodeString.h"
#include "text/ShapingNeed.h"
#include "text/VisualRuns.h"

#include <hb.h>

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

struct NeedCase {
    const char* text;
    bool needsShaping;
};

const NeedCase kNeeds[] = {
    {"Plain Latin, digits 0123 and (punctuation)!", false},
    {"Ελληνικά и кириллица", false},
    {"日本語 中文 한국어", false},
    {"Euro € – dash • bullet “quotes”", false},
    {"Latin with Arabic مرحبا", true},
    {"שלום", true},
    {"नमस्ते", true},
    {"ภาษาไทย", true},
    {"e\u0301 combining acute", true},
    {"a\u200Db joiner", true},
    {"\u202Eoverride", true},
    {"\u1100\u1161 conjoining jamo", true},
};

struct Run {
    std::string text;
    bool rightToLeft;
    hb_script_t script;
};

struct RunCase {
    const char* text;
    std::vector<Run> runs; // in drawing order, left to right
};

const RunCase kRuns[] = {
    {"abc def", {{"abc def", false, HB_SCRIPT_LATIN}}},
    {"שלום עולם", {{"שלום עולם", true, HB_SCRIPT_HEBREW}}},
    {"abc אבג def",
     {{"abc ", false, HB_SCRIPT_LATIN}, {"אבג", true, HB_SCRIPT_HEBREW}, {" def", false, HB_SCRIPT_LATIN}}},
    // A right-to-left paragraph: its first run is drawn rightmost.
    {"אבג abc דהו",
     {{" דהו", true, HB_SCRIPT_HEBREW}, {"abc", false, HB_SCRIPT_LATIN}, {"אבג ", true, HB_SCRIPT_HEBREW}}},
    // Numbers after Arabic letters stay left to right inside the right-to-left run.
    {"العدد 123 هنا",
     {{" هنا", true, HB_SCRIPT_ARABIC},
      {"123", false, HB_SCRIPT_ARABIC},
      {"العدد ", true, HB_SCRIPT_ARABIC}}},
    // The script changes within one direction; the space between goes with the script before it.
    {"abc नमस्ते", {{"abc ", false, HB_SCRIPT_LATIN}, {"नमस्ते", false, HB_SCRIPT_DEVANAGARI}}},
    // Characters of no script before the first that has one take its script.
    {"(1) ภาษา", {{"(1) ภาษา", false, HB_SCRIPT_THAI}}},
    // Trailing white space of a left-to-right line after right-to-left letters is at the paragraph's level.
    {"abc אבג  ",
     {{"abc ", false, HB_SCRIPT_LATIN}, {"אבג", true, HB_SCRIPT_HEBREW}, {"  ", false, HB_SCRIPT_HEBREW}}},
};

std::string Utf8Of(const std::vector<char32_t>& text, size_t start, size_t length) {
    std::string utf8;
    UnicodeString(std::vector<char32_t>(text.begin() + start, text.begin() + start + length)).ToUTF8(utf8);
    return utf8;
}

} // namespace

TEST(TextRuns, OnlyLinesInScriptsThatShapeAreShaped) {
    for (const NeedCase& item : kNeeds)
        EXPECT_EQ(NeedsShaping(DecodeUtf8(item.text)), item.needsShaping) << item.text;
}

TEST(TextRuns, RunsComeInDrawingOrderWithTheirDirectionAndScript) {
    for (const RunCase& item : kRuns) {
        const std::vector<char32_t> text = DecodeUtf8(item.text);
        const std::vector<TextRun> runs = VisualRuns(text);
        ASSERT_EQ(runs.size(), item.runs.size()) << item.text;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(Utf8Of(text, runs[i].start, runs[i].length), item.runs[i].text)
                << item.text << " run " << i;
            EXPECT_EQ(runs[i].rightToLeft, item.runs[i].rightToLeft) << item.text << " run " << i;
            EXPECT_EQ(runs[i].script, static_cast<uint32_t>(item.runs[i].script))
                << item.text << " run " << i;
        }
    }
}

TEST(TextRuns, EmptyAndMalformedLinesGiveNoRunsOrOneRun) {
    EXPECT_TRUE(VisualRuns({}).empty());
    const std::vector<char32_t> surrogates{0xD800, 0xDFFF, 0x110000};
    EXPECT_EQ(VisualRuns(surrogates).size(), 1u);
}
