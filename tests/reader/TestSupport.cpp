/*
 * Records what the reader library hands to its callbacks and runs outside tools whose answers the
 * tests compare with. The static callbacks cast an untyped context to their own collector, so the
 * pointer registered with the library must be that collector's address. Mismatches inside a
 * callback are reported to gtest without ending the test, which reads the collector's fields
 * afterwards. The tool helpers build a command line, quote the paths they add themselves, and
 * reduce the exit code and output to a bool or to a text that is empty on success.
 */
#include "TestSupport.h"

#include <memory>

namespace readertest {

std::string FixtureName(const ::testing::TestParamInfo<FixtureId>& info) {
    switch (info.param) {
    case FixtureId::Version13:
        return "Version13";
    case FixtureId::Version14:
        return "Version14";
    case FixtureId::ObjectStreams:
        return "ObjectStreams";
    case FixtureId::LinearizedLarge:
        return "LinearizedLarge";
    case FixtureId::Encrypted:
        return "Encrypted";
    }
    return "Unknown";
}

// Borrowed from the fixture's string, so it is valid while the fixture lives unchanged.
const char* PasswordOf(const Fixture& fixture) {
    return fixture.password.empty() ? nullptr : fixture.password.c_str();
}

int SizeOf(const Fixture& fixture) {
    return static_cast<int>(fixture.bytes.size());
}

void JsonCollector::Receive(void* context, const char* json) {
    static_cast<JsonCollector*>(context)->texts.emplace_back(json);
}

Json::Value JsonCollector::Parsed() const {
    Json::Value value;
    // No text and more than one text both give a null value, with no failure reported here.
    if (texts.size() != 1) {
        return value;
    }
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const std::string& text = texts.front();
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
        ADD_FAILURE() << "not JSON: " << errors << "\n" << text;
    }
    return value;
}

void PageCollector::SetPageCount(void* context, int pageCount) {
    static_cast<PageCollector*>(context)->pageCounts.push_back(pageCount);
}

int PageCollector::ReceivePage(int ignored, void* context, const unsigned char* dib, int pageIndex, int width,
                               int height, int bitsPerPixel, int dibSize, int dpi) {
    EXPECT_EQ(ignored, 0);
    auto* collector = static_cast<PageCollector*>(context);
    Page page{pageIndex, dpi, 0, {}, false};
    // The result is stored and not asserted, so a test has to look at parsed itself.
    page.parsed = ParseDib(dib, static_cast<size_t>(dibSize), page.image);
    EXPECT_EQ(page.image.width, width);
    EXPECT_EQ(page.image.height, height);
    EXPECT_EQ(page.image.bitsPerPixel, bitsPerPixel);
    collector->pages.push_back(std::move(page));
    return 0;
}

int PageCollector::ReceivePageEx(void* userData, const unsigned char* dib, int dibSize, int pageIndex,
                                 int pageCount, int width, int height, int bitsPerPixel) {
    auto* collector = static_cast<PageCollector*>(userData);
    // This callback form carries no dpi, so 0 is recorded. ReceivePage appends one page per call,
    // which is why back() below is the page that gets the count.
    ReceivePage(0, collector, dib, pageIndex, width, height, bitsPerPixel, dibSize, 0);
    collector->pages.back().pageCount = pageCount;
    int delivered = static_cast<int>(collector->pages.size());
    // With stopAfter 2 the first page returns 0 and the second returns 1; the page that triggers
    // the stop is already stored.
    return collector->stopAfter != 0 && delivered >= collector->stopAfter ? 1 : 0;
}

int PdfCollector::Write(void* context, const unsigned char* bytes, size_t length) {
    auto* collector = static_cast<PdfCollector*>(context);
    ++collector->calls;
    // Replaces earlier bytes, so after several calls only the last block remains; it is kept even
    // when the call is refused.
    collector->bytes.assign(bytes, bytes + length);
    return collector->refuse ? 1 : 0;
}

bool ReferenceRender(const Fixture& fixture, int pageIndex, int dpi, bool grey, Raster& raster) {
    std::string output = ScratchPath(fixture.name + "-" + std::to_string(pageIndex) + "-" +
                                     std::to_string(dpi) + (grey ? ".pgm" : ".ppm"));
    std::string command =
        "mutool draw -q -r " + std::to_string(dpi) + (grey ? " -c gray" : "") + " -o " + Quote(output);
    if (!fixture.password.empty()) {
        command += " -p " + Quote(fixture.password);
    }
    // Page indexes start at 0 here and at 1 in mutool, so index 0 asks for page 1.
    command += " " + Quote(fixture.path) + " " + std::to_string(pageIndex + 1);
    return RunCommand(command).exitCode == 0 && ReadPnm(output, raster);
}

std::string QpdfComplaints(const std::string& options, const std::string& path) {
    CommandResult check = RunCommand("qpdf " + options + " " + Quote(path), true);
    bool warned = check.output.find("WARNING") != std::string::npos;
    // A run that exits 0 but prints a warning still counts as a complaint, with a text that starts
    // with "0: ".
    return check.exitCode == 0 && !warned ? "" : std::to_string(check.exitCode) + ": " + check.output;
}

std::string StructureDifferences(const std::string& arguments) {
    CommandResult check = RunCommand(
        "/usr/bin/python3 " + Quote(KPDFR_TEST_SCRIPT_DIR "/carried_structure.py") + " " + arguments, true);
    return check.exitCode == 0 ? "" : std::to_string(check.exitCode) + ": " + check.output;
}

} // namespace readertest
