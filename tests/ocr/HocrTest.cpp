/*
 * Runs the hOCR reader over a well-formed document of two pages and over a table of broken ones.
 * The first test follows the tree from pages through blocks and lines to words and checks text,
 * boxes, confidence and baselines. The second expects damaged markup to give the words that can
 * still be made out, and refused input to give an error message and no pages.
 */
#include <kestrelocr/Hocr.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kestrelocr::PageText;
using kestrelocr::ReadHocr;

// What a page of other tools' hOCR looks like: blocks of paragraphs of lines, and a word with markup
// and entities inside.
const char kPage[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "x.dtd">
<html><head><meta name='ocr-system' content='x'/><script>if (a < b) {}</script></head><body>
<div class='ocr_page' title='image "a.png"; bbox 0 0 2480 3508; ppageno 0'>
 <div class='ocr_carea' title="bbox 100 200 900 320">
  <p class='ocr_par'><span class='ocr_line' title="bbox 100 200 900 250; baseline 0.01 -10; x_size 40">
   <span class='ocrx_word' title='bbox 100 205 300 240; x_wconf 91'>Fish&amp;<strong>Chips</strong></span>
   <span class='ocrx_word' title='bbox 320 205 400 240; x_wconf 50'>&#x263A;&#233;</span>
   <span class='ocrx_word' title='bbox 420 205 500 240'>   </span>
  </span>
  <span class="ocrx_line" title="bbox 100 270 500 320"><span class="ocrx_word" title="bbox 100 270 500 320">two</span></span></p>
 </div>
 <!-- <span class='ocrx_word' title='bbox 1 1 2 2'>hidden</span> -->
</div>
<div class='ocr_page' title='bbox 0 0 100 50'><span class='ocrx_word' title='bbox 1 2 30 40'>alone</span></div>
</body></html>)";

TEST(Hocr, ReadsBlocksLinesWordsAndTheirProperties) {
    std::vector<PageText> pages;
    std::string error;
    ASSERT_TRUE(ReadHocr(kPage, pages, error)) << error;
    // The "<" inside the script must not open a tag, and the word inside the comment must not be
    // read, or the counts below would be off.
    ASSERT_EQ(pages.size(), 2u);
    const PageText& page = pages[0];
    EXPECT_EQ(page.width, 2480);
    EXPECT_EQ(page.height, 3508);
    ASSERT_EQ(page.blocks.size(), 1u);
    ASSERT_EQ(page.blocks[0].lines.size(), 2u);
    const auto& line = page.blocks[0].lines[0];
    ASSERT_EQ(line.words.size(), 2u); // the blank word is none
    EXPECT_EQ(line.words[0].text, "Fish&Chips");
    EXPECT_EQ(line.words[0].box.left, 100);
    EXPECT_EQ(line.words[0].box.bottom, 240);
    EXPECT_EQ(line.words[0].confidence, 91);
    // Numeric entities become UTF-8: U+263A is three bytes and 233, which is U+00E9, is two.
    EXPECT_EQ(line.words[1].text, "\xE2\x98\xBA\xC3\xA9");
    // The title's baseline is a slope and an offset from the bottom left corner of the line's box,
    // here (100, 250). At x = 100 that is 250 - 10 = 240; at x = 900 the slope adds 0.01 * 800 =
    // 8.
    EXPECT_DOUBLE_EQ(line.baseline.At(100), 240);
    EXPECT_DOUBLE_EQ(line.baseline.At(900), 248);
    EXPECT_EQ(line.size, 40);
    // Words are joined by a space and a line ends with a newline; the blank word leaves no extra
    // space.
    EXPECT_EQ(page.PlainText(), "Fish&Chips \xE2\x98\xBA\xC3\xA9\ntwo\n");
    // A word outside any line is a line of its own, in a block of its own, at its box.
    ASSERT_EQ(pages[1].blocks.size(), 1u);
    const auto& alone = pages[1].blocks[0].lines.at(0);
    EXPECT_EQ(alone.words.at(0).text, "alone");
    EXPECT_EQ(alone.box.top, 2);
    // With no baseline in the markup, the line is taken as flat along the bottom of the box, 40.
    EXPECT_DOUBLE_EQ(alone.baseline.At(1), 40);
}

// The word count is compared just for documents that are read; for refused ones it is a filler.
struct Hostile {
    const char* name;
    std::string document;
    bool read;
    size_t words; // on the first page
};

std::string Repeated(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The page is opened and not closed here, so the cases built on it also cover a missing end tag.
const std::string kOpen = "<div class='ocr_page' title='bbox 0 0 10 10'>";

TEST(Hocr, ReadsWhatMakesSenseOfBrokenMarkupAndRefusesTheRest) {
    // A usable page decides whether a document is read at all, so a word without a page is refused
    // while a word without a usable box is merely dropped. Sizes matter too: 100000 nested
    // elements or 100001 pages are refused, but 200000 "<" open no element and are read as a page
    // without words.
    const Hostile cases[] = {
        {"empty", "", false, 0},
        {"no page", "<html><span class='ocrx_word' title='bbox 0 0 1 1'>x</span></html>", false, 0},
        {"page without a size", "<div class='ocr_page'><span class='ocrx_word' title='bbox 0 0 1 1'>x</span>",
         false, 0},
        {"page of a negative size", "<div class='ocr_page' title='bbox 0 0 -5 10'>", false, 0},
        {"unclosed everything",
         kOpen + "<span class='ocr_line'><span class='ocrx_word' title='bbox 0 0 1 1'>x", true, 1},
        {"end tags out of order",
         kOpen + "<span class='ocr_line'><span class='ocrx_word' title='bbox 0 0 1 1'>a</div></span>b</span>",
         true, 1},
        {"a line inside a word",
         kOpen + "<span class='ocrx_word' title='bbox 0 0 1 1'>a<span class='ocr_line'>" +
             "<span class='ocrx_word' title='bbox 2 2 3 3'>b</span>c</span></span>",
         true, 2},
        {"word without a box", kOpen + "<span class='ocrx_word' title='x_wconf 3'>a</span>", true, 0},
        {"bad numbers", kOpen + "<span class='ocrx_word' title='bbox 1e999 0 nan 1; baseline 1e9 x'>a</span>",
         true, 0},
        {"tag never closed", kOpen + "<span class='ocrx_word' title='bbox 0 0 1 1'>a<", true, 1},
        {"a sea of '<'", kOpen + Repeated("<", 200000), true, 0},
        {"quotes never closed", kOpen + "<span class='ocrx_word title='bbox 0 0 1 1>a", true, 0},
        {"comment never closed", kOpen + "<!-- <span class='ocrx_word' title='bbox 0 0 1 1'>a</span>", true,
         0},
        {"broken entities",
         kOpen + "<span class='ocrx_word' title='bbox 0 0 1 1'>&#xFFFFFFFFF;&#;&bogus;&</span>", true, 1},
        {"deep nesting", kOpen + Repeated("<span>", 100000), false, 0},
        {"many pages", Repeated("<div class='ocr_page' title='bbox 0 0 1 1'></div>", 100001), false, 0},
    };
    for (const Hostile& hostile : cases) {
        std::vector<PageText> pages;
        std::string error;
        const bool read = ReadHocr(hostile.document, pages, error);
        EXPECT_EQ(read, hostile.read) << hostile.name << ": " << error;
        // A refusal must explain itself and must not hand back half-read pages. The continue is
        // needed because pages.at(0) below would throw on the empty list.
        if (!read) {
            EXPECT_FALSE(error.empty()) << hostile.name;
            EXPECT_TRUE(pages.empty()) << hostile.name;
            continue;
        }
        size_t words = 0;
        for (const auto& block : pages.at(0).blocks)
            for (const auto& line : block.lines)
                words += line.words.size();
        EXPECT_EQ(words, hostile.words) << hostile.name;
    }
}

} // namespace
