#include "AnnotationHarness.h"

#include <json/reader.h>

#include <gtest/gtest.h>
#include <kestrelpdf/kestrelpdf.h>

namespace {

// Numbers within rounding of the written reals, arrays element by element, everything else equal.
void ExpectSameValue(const Json::Value& read, const Json::Value& written, const std::string& where) {
    if (written.isNumeric()) {
        EXPECT_TRUE(read.isNumeric()) << where;
        EXPECT_NEAR(read.asDouble(), written.asDouble(), 0.01) << where;
    } else if (written.isArray()) {
        ASSERT_TRUE(read.isArray()) << where;
        ASSERT_EQ(read.size(), written.size()) << where;
        for (Json::ArrayIndex i = 0; i < read.size(); ++i)
            ExpectSameValue(read[i], written[i], where);
    } else {
        EXPECT_EQ(read.toStyledString(), written.toStyledString()) << where;
    }
}

} // namespace

// What the reader library gives back for the annotations written here is the JSON they were made from.
TEST(AnnotationRoundTrip, TheReaderGivesBackTheValuesWritten) {
    const std::string written = R"({"annot": [
        {"type": "Text", "rectangle": [10, 10, 30, 30], "contents": "note", "name": "n1", "title": "me",
         "subject": "subj", "color": [255, 0, 0], "flags": ["print"], "opacity": 0.5, "iconName": "Comment",
         "open": true},
        {"type": "Square", "rectangle": [100, 100, 200, 150], "contents": "box", "interiorColor": [0, 0, 255],
         "border": [0, 0, 2], "inReplyTo": 0},
        {"type": "Highlight", "rectangle": [100, 200, 200, 220],
         "quadPoints": [100, 220, 200, 220, 100, 200, 200, 200]},
        {"type": "Line", "rectangle": [10, 300, 110, 350], "line": [10, 300, 110, 350]},
        {"type": "Ink", "rectangle": [200, 300, 300, 350], "inkList": [[200, 300, 300, 350]]}]})";
    const AnnotatedPage page = WriteAnnotatedPage(written);
    ASSERT_EQ(page.Annots().size(), 5u);
    std::string text;
    const Json::Value read = ReadBackAnnotations(page.path, &text)["annot"];
    const Json::Value given = ParseJson(written)["annot"];
    ASSERT_EQ(read.size(), given.size()) << text;
    // The reader lists annotations in /Annots order, which is the order of writing: find each by type.
    for (const Json::Value& expected : given) {
        const std::string type = expected["type"].asString();
        const Json::Value* found = nullptr;
        for (const Json::Value& candidate : read)
            if (candidate["type"] == expected["type"])
                found = &candidate;
        ASSERT_NE(found, nullptr) << type;
        for (const std::string& key : expected.getMemberNames())
            if (key != "inReplyTo")
                ExpectSameValue((*found)[key], expected[key], type + "." + key + " in " + text);
    }
    // The reply points at the note by its index in the array read.
    for (const Json::Value& candidate : read)
        if (candidate["type"] == "Square") {
            EXPECT_EQ(read[candidate["inReplyTo"].asInt()]["type"].asString(), "Text") << text;
        }
}

// The keys the reader adds for links and widgets (where a link leads, which field a widget shows) are not
// the writer's: given back to AddAnnotationToPage they change nothing in what it writes.
TEST(AnnotationRoundTrip, TheReadersLinkKeysAreIgnoredAndItsFieldKeysWritten) {
    const std::string plain = R"({"annot": [
        {"type": "Link", "rectangle": [10, 10, 30, 30], "border": [0, 0, 1]}]})";
    const std::string extended = R"({"annot": [
        {"type": "Link", "rectangle": [10, 10, 30, 30], "border": [0, 0, 1], "uri": "https://example.org",
         "destinationPage": 0, "destinationName": "start"},
        {"type": "Widget", "rectangle": [50, 50, 150, 70], "flags": ["print"], "fieldName": "form.name",
         "fieldType": "text", "fieldValue": "Kestrel"},
        {"type": "Widget", "rectangle": [50, 80, 150, 100], "fieldName": "agree", "fieldType": "checkbox",
         "fieldValue": "Yes"},
        {"type": "Widget", "rectangle": [50, 110, 150, 130], "fieldName": "size", "fieldType": "combobox",
         "fieldValue": "Large"}]})";
    const AnnotatedPage without = WriteAnnotatedPage(plain);
    const AnnotatedPage with = WriteAnnotatedPage(extended);
    ASSERT_EQ(with.result, PDF_OK);
    ASSERT_EQ(with.Annots().size(), 4u);
    Json::Value written = with.Annot(0);
    Json::Value expected = without.Annot(0);
    written.removeMember("/P");
    expected.removeMember("/P");
    EXPECT_EQ(written.toStyledString(), expected.toStyledString());
    // What the reader says of the widgets is what they were written from.
    const Json::Value read = ReadBackAnnotations(with.path)["annot"];
    const Json::Value given = ParseJson(extended)["annot"];
    ASSERT_EQ(read.size(), given.size());
    for (Json::ArrayIndex i = 1; i < given.size(); ++i)
        for (const char* key : {"fieldName", "fieldType", "fieldValue"})
            EXPECT_EQ(read[i][key], given[i][key]) << i << " " << key << ": " << read[i].toStyledString();
}
