// Shared helpers of the reader tests: fixture parameters and callbacks that collect results.
#pragma once

#include "DibImage.h"
#include "ReaderFixtures.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

namespace readertest {

std::string FixtureName(const ::testing::TestParamInfo<FixtureId>& info);

// The fixture of the parameter, or a skip when this machine lacks it.
#define READER_FIXTURE_OR_SKIP(variable, id)                                                                 \
    const ::readertest::Fixture* variable = ::readertest::FindFixture(id);                                   \
    if (variable == nullptr) {                                                                               \
        GTEST_SKIP() << "fixture not installed";                                                             \
    }

const char* PasswordOf(const Fixture& fixture);
int SizeOf(const Fixture& fixture);

// Collects JSON texts handed to a KpdfrJsonCallback.
struct JsonCollector {
    std::vector<std::string> texts;
    static void Receive(void* context, const char* json);
    Json::Value Parsed() const;
};

// Collects the pages of the rendering callbacks.
struct PageCollector {
    std::vector<int> pageCounts; // from the setter
    struct Page {
        int pageIndex;
        int dpi;
        int pageCount;
        DibImage image;
        bool parsed;
    };
    std::vector<Page> pages;
    int stopAfter = 0; // Ex callbacks: stop after this many pages (0: never)

    static void SetPageCount(void* context, int pageCount);
    static int ReceivePage(int ignored, void* context, const unsigned char* dib, int pageIndex, int width,
                           int height, int bitsPerPixel, int dibSize, int dpi);
    static int ReceivePageEx(void* userData, const unsigned char* dib, int dibSize, int pageIndex,
                             int pageCount, int width, int height, int bitsPerPixel);
};

// Collects the bytes handed to a KpdfrPdfWriter; 'refuse' makes it report failure.
struct PdfCollector {
    std::vector<unsigned char> bytes;
    int calls = 0;
    bool refuse = false;
    static int Write(void* context, const unsigned char* bytes, size_t length);
};

// What qpdf says about the file with the options (--check, --check-linearization); empty when it exits 0
// without a warning.
std::string QpdfComplaints(const std::string& options, const std::string& path);
// What carried_structure.py (beside the tests) finds different between merged or split files and their
// sources, given its arguments; empty when it finds nothing.
std::string StructureDifferences(const std::string& arguments);

// Renders one page with mutool draw; grey gives a PGM, else a PPM.
bool ReferenceRender(const Fixture& fixture, int pageIndex, int dpi, bool grey, Raster& raster);

} // namespace readertest
