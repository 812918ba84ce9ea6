// Real image files made by other projects, through every way an image becomes a page: the rendered page
// shows the picture PIL shows, upright, and passes the checkers.
#include "ImageFixtures.h"
#include "ImageWriting.h"

#include "PdfCheck.h"
#include "QpdfObjects.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace imagetest;

namespace {

// The files: small ones live in tests/data/images, the others are copied from the installed packages.
class RealImages : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        packaged_ = std::make_unique<kpdftest::TempFolder>();
        const auto copied =
            kpdftest::Run("bash " + kpdftest::Quote(std::string(KPDF_TEST_DATA_DIR) + "/package-images.sh") +
                          " " + kpdftest::Quote(packaged_->Root()));
        ASSERT_EQ(copied.exitCode, 0) << copied.output;
    }
    static void TearDownTestSuite() { packaged_.reset(); }

    static std::string PathOf(const std::string& name) {
        const std::string committed = std::string(KPDF_TEST_DATA_DIR) + "/images/" + name;
        return kpdftest::Exists(committed) ? committed : packaged_->Path(name);
    }

private:
    static std::unique_ptr<kpdftest::TempFolder> packaged_;
};

std::unique_ptr<kpdftest::TempFolder> RealImages::packaged_;

const char* const kFiles[] = {
    "orientation_1.jpg",    "orientation_2.jpg", "orientation_3.jpg", "orientation_4.jpg",
    "orientation_5.jpg",    "orientation_6.jpg", "orientation_7.jpg", "orientation_8.jpg",
    "has-lens-info.jpg",    "exif-sample1.jpg",  "video-001.jpeg",    "video-001.png",
    "video-001.gif",        "video-001.bmp",     "video-001.tiff",    "video-001-paletted.tiff",
    "video-001.lossy.webp",
};

// One way into a page. Pages are made at the picture's upright size in points, so that a render at 72
// dpi has one pixel per picture pixel.
struct Way {
    const char* name;
    const char* config; // the writer's keys besides the page size
    bool placed;        // AddImageToPage on a page of the picture's size, else CreatePageFromImageFile
    double minimumPsnr; // against PIL's picture; a turned or mirrored picture scores far below
};

const Way kWays[] = {
    {"page, automatic", "", false, 30},
    {"page, LZW", "\"compression\": 3", false, 40},
    {"page, lossless JPEG 2000", "\"compression\": 6, \"quality\": 100", false, 40},
    {"page, JPEG", "\"compression\": 5, \"quality\": 90", false, 30},
    {"placed, jpegMode 0", "", true, 30},
    {"placed, jpegMode 1", "\"jpegMode\": 1", true, 30},
    {"placed, jpegMode 2", "\"jpegMode\": 2", true, 30},
};

std::string Join(const std::string& keys, const std::string& more) {
    if (keys.empty())
        return "{" + more + "}";
    return "{" + keys + (more.empty() ? "" : ", " + more) + "}";
}

Written MakeIn(const Way& way, const std::string& folder, const std::string& path, int width, int height) {
    const std::string size = std::to_string(width) + ", \"imageHeight\": " + std::to_string(height);
    if (way.placed)
        return PlaceImage(folder, Join(way.config, "").c_str(), ("{\"imageWidth\": " + size + "}").c_str(),
                          kpdftest::ReadFile(path), 0, true, width, height);
    const std::string page = "\"pageType\": 1, \"pageWidth\": " + std::to_string(width) +
                             ", \"pageHeight\": " + std::to_string(height);
    return MakePages(folder, Join(way.config, page).c_str(), {path}, Source::File);
}

} // namespace

TEST_F(RealImages, EveryWayShowsThePictureUpright) {
    kpdftest::TempFolder folder;
    for (const char* file : kFiles) {
        const std::string path = PathOf(file);
        const Pixels expected = UprightPicture(path);
        ASSERT_GT(expected.width, 0) << file;
        for (const Way& way : kWays) {
            const Written written = MakeIn(way, folder.Root(), path, expected.width, expected.height);
            ASSERT_EQ(written.result, PDF_OK) << file << ", " << way.name;
            const Pixels page = Cropped(RenderPage(written.path, 72), expected.width, expected.height);
            ASSERT_EQ(page.width, expected.width) << file << ", " << way.name;
            ASSERT_EQ(page.height, expected.height) << file << ", " << way.name;
            EXPECT_GE(Psnr(page, expected), way.minimumPsnr) << file << ", " << way.name;
        }
    }
}

TEST_F(RealImages, ImagePagesHaveTheUprightSizeAtTheFilesResolution) {
    struct Case {
        const char* file;
        const char* mediaBox;
    };
    // 50 x 70 pixels at the 72 dpi of their EXIF data, the turned ones stored as 70 x 50; the camera
    // file is 205 x 102 pixels stored, to be turned a quarter, at 72 dpi.
    const Case cases[] = {{"orientation_1.jpg", "[ 0 0 50 70 ]"},
                          {"orientation_6.jpg", "[ 0 0 50 70 ]"},
                          {"orientation_8.jpg", "[ 0 0 50 70 ]"},
                          {"has-lens-info.jpg", "[ 0 0 102 205 ]"}};
    kpdftest::TempFolder folder;
    for (const Case& c : cases)
        for (const char* config : {"{}", "{\"jpegMode\": 1}", "{\"jpegMode\": 2}"}) {
            const Written written = MakePages(folder.Root(), config, {PathOf(c.file)}, Source::File);
            ASSERT_EQ(written.result, PDF_OK) << c.file;
            EXPECT_NE(written.bytes.find(std::string("/MediaBox ") + c.mediaBox), std::string::npos)
                << c.file << " " << config;
        }
}
