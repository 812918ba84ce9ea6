/*
 * Checks the PDF objects written for annotations given as JSON: which keys appear and in what
 * order, how values are spelled, how flag names add up, and which input is left out. Most tests
 * wrap an element with OneAnnotation, have WriteAnnotatedPage produce a finished file, and then
 * compare either the parsed objects or the raw bytes. Raw text is used where order or exact
 * spelling matters, because the parsed form sorts its member names and hides how a number or
 * string was written.
 */
#include "AnnotationHarness.h"

#include "../api/WriterHarness.h"
#include "PdfCheck.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The keys of the outer dictionary of a raw object, in the order written.
std::vector<std::string> TopLevelKeys(const std::string& raw) {
    // Relies on the writer's layout: a key of the outer dictionary starts its line with exactly
    // one tab, so lines indented deeper are passed over. For a line that reads tab, "/Rect [ 1 2 3
    // 4 ]", the space is at index 6, and the 5 characters from index 1 give "/Rect". Without a
    // space the rest of the line is taken.
    std::vector<std::string> keys;
    std::istringstream lines(raw);
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 2 && line[0] == '\t' && line[1] == '/')
            keys.push_back(line.substr(1, line.find(' ') - 1));
    return keys;
}

} // namespace

TEST(AnnotationDictionaries, KeysFollowTheFixedOrder) {
    // Each list must match exactly, so an extra key fails just as a misplaced one does. Some lists
    // hold keys the JSON does not give, such as /Rect for Text and /DA for FreeText. Others lack
    // what it does give: the borderEffect of the PolyLine, and the title and open of the Widget.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {R"({"type": "Line", "rectangle": [10, 10, 200, 200], "contents": "c", "name": "n",
             "modifiedDate": "D:20240131093000Z", "flags": ["print"], "border": [0, 0, 1], "color": [255, 0, 0],
             "title": "t", "opacity": 0.5, "richText": "r", "creationDate": "D:2024", "subject": "s",
             "replyType": "R", "intent": "LineArrow", "line": [20, 20, 180, 180],
             "borderStyle": {"width": 2, "style": "D", "dash": [3, 1]}, "lineEnding": ["OpenArrow", "None"],
             "interiorColor": [0, 0, 255], "leadLineLength": 5, "leadLineExtensionLength": 2, "caption": true,
             "leadLineOffsetLength": 1, "captionPosition": "Top", "captionOffset": [1, 2]})",
         {"/Type", "/Subtype", "/Rect", "/Contents", "/NM",           "/M",    "/F",   "/AP", "/Border",
          "/C",    "/T",       "/CA",   "/RC",       "/CreationDate", "/Subj", "/RT",  "/IT", "/L",
          "/BS",   "/LE",      "/IC",   "/LL",       "/LLE",          "/Cap",  "/LLO", "/CP", "/CO"}},
        {R"({"type": "FreeText", "rectangle": [10, 10, 100, 50], "q": 1, "defaultStyle": "font: 12pt",
             "callout": [1, 2, 3, 4], "borderEffect": {"style": "C", "intensity": 1}, "rectDifference": [1, 1, 1, 1],
             "borderStyle": {"width": 1}, "lineEnding": "Square"})",
         {"/Type", "/Subtype", "/Rect", "/DA", "/Q", "/DS", "/CL", "/BE", "/RD", "/BS", "/LE"}},
        {R"({"type": "Text", "open": true, "iconName": "Comment", "state": "Accepted", "stateModel": "Review"})",
         {"/Type", "/Subtype", "/Rect", "/AP", "/Open", "/Name", "/State", "/StateModel"}},
        {R"({"type": "Polygon", "vertices": [10, 10, 50, 80, 90, 10], "lineEnding": ["None", "None"],
             "borderStyle": {"width": 1}, "interiorColor": [0, 255, 0], "borderEffect": {"style": "S"}})",
         {"/Type", "/Subtype", "/Rect", "/AP", "/Vertices", "/LE", "/BS", "/IC", "/BE"}},
        {R"({"type": "PolyLine", "vertices": [10, 10, 50, 80], "borderEffect": {"style": "S"}})",
         {"/Type", "/Subtype", "/Rect", "/AP", "/Vertices"}},
        {R"({"type": "Square", "borderStyle": {"width": 1}, "interiorColor": [0, 255, 0],
             "borderEffect": {"style": "S"}, "rectDifference": [1, 2, 3, 4]})",
         {"/Type", "/Subtype", "/Rect", "/AP", "/BS", "/IC", "/BE", "/RD"}},
        {R"({"type": "Caret", "rectDifference": [1, 2, 3, 4], "symbol": "P"})",
         {"/Type", "/Subtype", "/Rect", "/RD", "/Sy"}},
        {R"({"type": "Ink", "inkList": [[1, 2, 3, 4]], "borderStyle": {"width": 1}})",
         {"/Type", "/Subtype", "/Rect", "/AP", "/InkList", "/BS"}},
        {R"({"type": "Stamp", "iconName": "Approved"})", {"/Type", "/Subtype", "/Rect", "/Name"}},
        {R"({"type": "Popup", "open": false})", {"/Type", "/Subtype", "/Rect", "/AP", "/Open"}},
        {R"({"type": "Widget", "title": "ignored", "open": true, "contents": "w", "fieldType": "Tx"})",
         {"/Type", "/Subtype", "/Rect", "/Contents", "/FT"}},
    };
    for (const auto& [element, keys] : cases) {
        const AnnotatedPage page = WriteAnnotatedPage(OneAnnotation(element));
        // Stops the test when nothing was written, since the next line takes the first reference
        // without a bounds check.
        ASSERT_EQ(page.Annots().size(), 1u) << element;
        EXPECT_EQ(TopLevelKeys(page.RawObject(page.Annots()[0])), keys) << element;
    }
}

// Without the file, sound or movie they refer to, readers find these incomplete: they are checked by qpdf
// only.
// (FileAttachment, Sound, Movie and Widget require entries of their own: see SkippedAnnotationTest.)
const char* const kBareSubtypes[] = {"Screen", "PrinterMark", "TrapNet", "Watermark"};

// Gives every subtype the same rectangle and nothing more. The result has no enclosing brackets,
// so a caller can append further elements before closing the array.
std::string Elements(const std::vector<std::string>& subtypes) {
    std::string elements;
    for (const std::string& subtype : subtypes)
        elements += std::string(elements.empty() ? "" : ", ") +
                    R"({"rectangle": [10, 10, 60, 60], "type": ")" + subtype + "\"}";
    return elements;
}

TEST(AnnotationDictionaries, EveryKnownSubtypeIsWrittenAndOthersAreSkipped) {
    const std::vector<std::string> subtypes = {
        "Text",      "Link",        "FreeText", "Line",      "Square", "Circle",    "Polygon",  "PolyLine",
        "Highlight", "Underline",   "Squiggly", "StrikeOut", "Stamp",  "Caret",     "Ink",      "Popup",
        "Screen",    "PrinterMark", "TrapNet",  "Watermark", "3D",     "RichMedia", "XFAWidget"};
    // Five elements that must be skipped: a type in the wrong case, a type that is a number, no
    // type, an element that is no object, and an unknown name.
    const std::string others = R"(, {"type": "text"}, {"type": 3}, {}, 7, {"type": "Unknown"})";
    const AnnotatedPage page = WriteAnnotatedPage("{\"annot\": [" + Elements(subtypes) + others + "]}");
    EXPECT_EQ(page.result, 0);
    // The count equals the known subtypes, so none of the five others got through, although the
    // call still reports 0. The loop then relies on annotations being listed in the order of their
    // elements.
    ASSERT_EQ(page.Annots().size(), subtypes.size());
    for (size_t i = 0; i < subtypes.size(); ++i) {
        EXPECT_EQ(page.Annot(i)["/Type"].asString(), "/Annot");
        EXPECT_EQ(page.Annot(i)["/Subtype"].asString(), "/" + subtypes[i]);
    }
}

TEST(AnnotationDictionaries, SubtypesWithoutOwnKeysHaveTheCommonKeysOnly) {
    // Goes through the writer's calls by hand instead of using WriteAnnotatedPage, because that
    // helper also runs CheckPdf on the file, and these subtypes are meant for the qpdf check
    // alone.
    int code = -1;
    PdfWriter* writer = PDFInitFromJsonString("{}", RecordHostMessage, &code);
    PdfPage* page = AddPdfPage(writer, 100, 100);
    const std::string json =
        "{\"annot\": [" + Elements({std::begin(kBareSubtypes), std::end(kBareSubtypes)}) + "]}";
    EXPECT_EQ(AddAnnotationToPage(writer, page, json.c_str()), PDF_OK);
    EndWritePdfPage(writer, page);
    const std::string bytes = FinishInMemory(writer);
    ReleasePdf(writer);
    kpdftest::TempFolder folder;
    const std::string path = folder.Path("bare.pdf");
    kpdftest::WriteFile(path, bytes);
    const auto checked = kpdftest::Run("qpdf --check " + kpdftest::Quote(path));
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
    QpdfObjects objects(bytes);
    // Follows the references from the root to the page tree, to its first page and on to /Annots,
    // as no AnnotatedPage exists here to do it.
    const Json::Value& pages = objects.Object(objects.Root()["/Pages"].asString());
    const Json::Value& annots = objects.Object(pages["/Kids"][0].asString())["/Annots"];
    ASSERT_EQ(annots.size(), std::size(kBareSubtypes));
    for (Json::ArrayIndex i = 0; i < annots.size(); ++i) {
        const Json::Value& annot = objects.Object(annots[i].asString());
        // getMemberNames returns the names sorted, so this list is alphabetical and says nothing
        // about the order in the file.
        EXPECT_EQ(annot.getMemberNames(), (std::vector<std::string>{"/Rect", "/Subtype", "/Type"}));
    }
}

TEST(AnnotationDictionaries, ValuesAreWrittenAsGiven) {
    // The literal needs the delimiter j because the contents end in a parenthesis followed by a
    // quote, which would close a plain raw string too early.
    const AnnotatedPage page = WriteAnnotatedPage(OneAnnotation(
        R"j({"type": "Square", "rectangle": [100, 700, 80, 680], "color": [255, 128, 0], "border": [0, 0, 2, [3]],
            "contents": "Hello (world)", "modifiedDate": "yesterday", "creationDate": "D:20240131093000+01'00"})j"));
    const Json::Value& annot = page.Annot(0);
    const std::string raw = page.RawObject(page.Annots()[0]);
    // The corners are given as (100, 700) and (80, 680); the smaller x and y must come first in
    // the output.
    EXPECT_NE(raw.find("/Rect [ 80 680 100 700 ]"), std::string::npos) << raw;
    // Components are divided by 255 and written with six decimals: 128 / 255 = 0.501961.
    EXPECT_NE(raw.find("/C [ 1 0.501961 0 ]"), std::string::npos) << raw;
    EXPECT_NE(raw.find("/Border [ 0 0 2 [ 3 ] ]"), std::string::npos) << raw;
    // Text that is no date does not remove the key; it leaves an empty string.
    EXPECT_NE(raw.find("/M ()"), std::string::npos) << raw;
    // The offset is given as +01'00 and gains a closing apostrophe.
    EXPECT_NE(raw.find("/CreationDate (D:20240131093000+01'00')"), std::string::npos) << raw;
    EXPECT_EQ(annot["/Contents"].asString(), "u:Hello (world)");
}

// The contents literal is split after \xFF because a hex escape swallows every hex digit that
// follows it, and B is one.
TEST(AnnotationDictionaries, MalformedUtf8IsReplacedAndTheRestKept) {
    // A stray byte, and an overlong "/" that a lax decoder would let through. U+FFFD has no PDFDocEncoding
    // code, so those strings become UTF-16BE text strings.
    const AnnotatedPage page = WriteAnnotatedPage(
        OneAnnotation("{\"type\": \"Text\", \"contents\": \"A\xFF"
                      "B\", \"title\": \"caf\xC3\xA9 \xC0\xAF\", \"subject\": \"caf\xC3\xA9\"}"));
    const std::string raw = page.RawObject(page.Annots()[0]);
    // \376\377 is the byte order mark of UTF-16BE, after which each character takes two bytes:
    // \000A, then \377\375 for U+FFFD, then \000B.
    EXPECT_NE(raw.find("/Contents (\\376\\377\\000A\\377\\375\\000B)"), std::string::npos) << raw;
    // The two bytes \xC0\xAF give a single U+FFFD, not one for each byte.
    EXPECT_NE(raw.find("/T (\\376\\377\\000c\\000a\\000f\\000\\351\\000 \\377\\375)"), std::string::npos)
        << raw;
    // A string whose characters can all be encoded keeps the one-byte form; the accented e is
    // 0xE9, octal 351.
    EXPECT_NE(raw.find("/Subj (caf\\351)"), std::string::npos) << raw;
}

TEST(AnnotationDictionaries, OptionalValuesOfTheWrongShapeAreLeftOut) {
    // Each element is paired with the key that its bad value must not produce. Among the reasons
    // are a colour component of 256 where 255 is the limit, a fractional border radius, an opacity
    // above 1, a state without its stateModel, a single line ending where a Line takes two, and
    // flags given as a string instead of a list.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"type": "Square", "color": [256, 0, 0]})", "/C"},
        {R"({"type": "Square", "color": [1, 2]})", "/C"},
        {R"({"type": "Square", "color": [1, 2, 3, 300]})", "/C"},
        {R"({"type": "Square", "border": [0, 0]})", "/Border"},
        {R"({"type": "Square", "border": [0, 0.5, 1]})", "/Border"},
        {R"({"type": "Square", "opacity": 1.5})", "/CA"},
        {R"({"type": "Text", "state": "Accepted"})", "/State"},
        {R"({"type": "Line", "lineEnding": ["None"]})", "/LE"},
        {R"({"type": "Line", "leadLineExtensionLength": -1})", "/LLE"},
        {R"({"type": "FreeText", "callout": [1, 2, 3]})", "/CL"},
        {R"({"type": "FreeText", "borderEffect": {"intensity": 3}, "rectDifference": [1, 2, "x", 4]})",
         "/RD"},
        {R"({"type": "Caret", "rectDifference": [1, 2, 3]})", "/RD"},
        {R"({"type": "Widget", "fieldType": "Btn", "flags": "print"})", "/F"},
    };
    for (const auto& [element, key] : cases) {
        const AnnotatedPage page = WriteAnnotatedPage(OneAnnotation(element));
        // The bad value costs the annotation one key, not its place on the page.
        ASSERT_EQ(page.Annots().size(), 1u) << element;
        EXPECT_FALSE(page.Annot(0).isMember(key)) << element;
    }
}

TEST(AnnotationDictionaries, SubDictionariesAndAlwaysPresentArrays) {
    // Six annotations on one page, read back below by their index in this array.
    const AnnotatedPage page = WriteAnnotatedPage(R"({"annot": [
        {"type": "FreeText", "borderStyle": {"width": 1.5, "style": "D", "dash": [3, 2]},
         "borderEffect": {"style": "C", "intensity": 2}},
        {"type": "FreeText", "borderStyle": {"dash": [1, 2, 3]}},
        {"type": "Highlight", "quadPoints": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]},
        {"type": "Ink", "inkList": [[1, 2, 3], [4, 5, 6, 7], "x", [8, "y"]]},
        {"type": "Line"}, {"type": "Polygon", "vertices": [1, 2, 3]}]})");
    ASSERT_EQ(page.Annots().size(), 6u);
    const Json::Value& first = page.Annot(0);
    // /DA is written for FreeText even though the element gives no default appearance.
    EXPECT_EQ(first["/DA"].asString(), "u:");
    EXPECT_EQ(first["/BS"]["/W"].asDouble(), 1.5);
    EXPECT_EQ(first["/BS"]["/S"].asString(), "/D");
    EXPECT_EQ(first["/BS"]["/D"].size(), 2u);
    EXPECT_EQ(first["/BE"]["/S"].asString(), "/C");
    EXPECT_EQ(first["/BE"]["/I"].asInt(), 2);
    // This dash list has three entries and comes without a style; the border style itself is still
    // written.
    EXPECT_FALSE(page.Annot(1)["/BS"].isMember("/D"));
    // Twelve numbers make one and a half quadrilaterals of eight. The key stays, but with an empty
    // array.
    EXPECT_EQ(page.Annot(2)["/QuadPoints"].size(), 0u);
    // Of the four entries only [4, 5, 6, 7] survives: the first has an odd count, "x" is no array,
    // and [8, "y"] holds something that is no number.
    ASSERT_EQ(page.Annot(3)["/InkList"].size(), 1u);
    EXPECT_EQ(page.Annot(3)["/InkList"][0].size(), 4u);
    // A Line without coordinates still gets an array of four numbers.
    EXPECT_EQ(page.Annot(4)["/L"].size(), 4u);
    // Three numbers cannot form x, y pairs, so the array is empty as for /QuadPoints.
    EXPECT_EQ(page.Annot(5)["/Vertices"].size(), 0u);
}

TEST(AnnotationFlags, NamesSetTheirBitsFromTheirPdfVersion) {
    struct Case {
        const char* flags;
        const char* config;
        int expected;
    };
    // The expected values are sums of flag bits: invisible 1, hidden 2, print 4, noZoom 8,
    // noRotate 16, noView 32, readOnly 64, locked 128, toggleNoView 256, lockedContents 512. The
    // row with six names gives 256 + 128 + 64 + 32 + 16 + 8 = 504. A name newer than the
    // configured version adds nothing, so toggleNoView with locked gives just 128 at version 14. A
    // hidden that follows "none" does not count, while one that follows an unknown name or a
    // number does.
    const Case cases[] = {
        {R"(["print", "none", "hidden"])", "{}", 4},
        {R"(["print", "none", "hidden"])", R"({"version": 11})", 0},
        {R"(["invisible"])", R"({"version": 10})", 1},
        {R"(["lockedContents"])", "{}", 0},
        {R"(["lockedContents"])", R"({"version": 17})", 512},
        {R"(["toggleNoView", "locked"])", R"({"version": 14})", 128},
        {R"(["toggleNoView", "locked", "readOnly", "noView", "noRotate", "noZoom"])", "{}", 504},
        {R"(["unknown", 5, "hidden"])", "{}", 2},
        {"[]", "{}", 0},
    };
    for (const Case& c : cases) {
        const AnnotatedPage page = WriteAnnotatedPage(
            OneAnnotation(std::string(R"({"type": "Square", "flags": )") + c.flags + "}"), c.config);
        ASSERT_EQ(page.Annots().size(), 1u);
        EXPECT_EQ(page.Annot(0)["/F"].asInt(), c.expected) << c.flags << " " << c.config;
        // A missing /F would also read as 0 above, so the rows that expect 0 need this check to
        // show that the key was written.
        EXPECT_TRUE(page.Annot(0).isMember("/F"));
    }
}

TEST(AnnotationFlags, ArchivalOutputForcesPrintableVisibleAnnotations) {
    const char* archival = R"({"pdfOutputType": 2})";
    // Seven elements go in and four annotations come out: the bare FileAttachment, Sound and Movie
    // are not written, so index 3 below is the last Square.
    const AnnotatedPage page = WriteAnnotatedPage(R"({"annot": [
        {"type": "Square"}, {"type": "Text", "flags": ["hidden"]}, {"type": "Link", "flags": ["invisible", "noView",
        "readOnly"]}, {"type": "FileAttachment"}, {"type": "Sound"}, {"type": "Movie"},
        {"type": "Square", "rolloverAppearance": [{"type": "path"}]}]})",
                                                  archival);
    ASSERT_EQ(page.Annots().size(), 4u);
    // Print (4) is set although the element names no flags.
    EXPECT_EQ(page.Annot(0)["/F"].asInt(), 4);
    // Hidden (2) is cleared, and the Text annotation gets print, noZoom and noRotate: 4 + 8 + 16 =
    // 28.
    EXPECT_EQ(page.Annot(1)["/F"].asInt(), 28);
    // Invisible and noView are cleared, while readOnly is kept beside print: 64 + 4 = 68.
    EXPECT_EQ(page.Annot(2)["/F"].asInt(), 68);
    EXPECT_EQ(page.Annot(3)["/F"].asInt(), 4);
}

TEST(AnnotationInput, BadShapesGiveTheirResultsWithoutAddingAnything) {
    // Result 4 belongs to JSON that parses but whose top level is no object: an array, null or a
    // string. Text that does not parse gives 0, as does an object whose annot is missing, empty or
    // no array.
    const std::pair<const char*, int> cases[] = {
        {R"({"annot": []})", 0},
        {R"({"annot": 5})", 0},
        {"[]", 4},
        {"", 0},
        {"{", 0},
        {"null", 4},
        {R"("annot")", 4},
        {"{}", 0},
        {R"({"annot": {"type": "Text"}})", 0},
    };
    for (const auto& [json, expected] : cases) {
        const AnnotatedPage page = WriteAnnotatedPage(json);
        EXPECT_EQ(page.result, expected) << json;
        EXPECT_TRUE(page.Annots().empty()) << json;
    }
}

// The largest magnitude written is 2^24: an annotation with a number beyond it is left out whole, its
// neighbours are written.
TEST(AnnotationDictionaries, AnAnnotationWithANumberTooLargeToWriteIsLeftOut) {
    // Comes first in every array below, so each refused element is tested beside a neighbour that
    // must survive.
    const std::string kept = R"({"type": "Square", "rectangle": [10, 10, 60, 60]})";
    // 16777217 is 2^24 + 1, the first whole number past the limit. The numbers sit at different
    // depths, down to the segments and font size of an appearance. Compare the opacity of 1.5 in
    // the test of wrong shapes, which loses just its key: a value beyond the limit removes the
    // whole annotation.
    const char* const refused[] = {
        R"({"type": "Square", "rectangle": [10, 10, 16777217, 60]})",
        R"({"type": "Line", "line": [0, 0, -1e308, 5]})",
        R"({"type": "Line", "leadLineLength": 1e300})",
        R"({"type": "Polygon", "vertices": [1, 2, 3, 16777217]})",
        R"({"type": "Ink", "inkList": [[1, 2, 3, 16777217]]})",
        R"({"type": "Highlight", "quadPoints": [0, 0, 1, 0, 0, 1, 1e300, 1]})",
        R"({"type": "FreeText", "callout": [1, 2, 3, 1e300]})",
        R"({"type": "Square", "borderStyle": {"width": 1e300}})",
        R"({"type": "Text", "opacity": 1e300})",
        R"({"type": "Square", "normalAppearance": [{"type": "path", "segments": [[1e300, 0, 2, false]]}]})",
        R"({"type": "Square", "normalAppearance": [{"type": "text", "text": "a", "fontSize": 1e300}]})",
    };
    for (const char* element : refused) {
        const AnnotatedPage page = WriteAnnotatedPage("{\"annot\": [" + kept + ", " + element + "]}");
        // Leaving an element out is no error for the call.
        EXPECT_EQ(page.result, PDF_OK);
        ASSERT_EQ(page.Annots().size(), 1u) << element;
        EXPECT_EQ(page.Annot(0)["/Subtype"].asString(), "/Square") << element;
    }
}
