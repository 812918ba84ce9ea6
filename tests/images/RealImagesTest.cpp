// Real image files made by other projects, through every way an image becomes a page: the rendered page
// shows the picture PIL shows, upright, and passes the checkers.
#include "ImageFixtures.h"
#include "ImageWriting.h"

#include "PdfCheck.h"
#include "QpdfObjects.h"
#include "TempFolder.h"

#include "../api/WriterHarness.h"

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
    "orientation_1.jpg",
    "orientation_2.jpg",
    "orientation_3.jpg",
    "orientation_4.jpg",
    "orientation_5.jpg",
    "orientation_6.jpg",
    "orientation_7.jpg",
    "orientation_8.jpg",
    "has-lens-info.jpg",
    "exif-sample1.jpg",
    "video-001.jpeg",
    "video-001.png",
    "video-001.gif",
    "video-001.bmp",
    "video-001.tiff",
    "video-001-paletted.tiff",
    "video-001.lossy.webp",
    "video-001.q50.410.jpeg",
    // Transparency, flattened onto white paper: a V5 bit-field BMP with an alpha mask, a lossy WebP with
    // an alpha plane.
    "yellow_rose-small-v5.bmp",
    "yellow_rose.lossy-with-alpha.webp",
};

// JPEG coding of a picture as small as 16 x 12 pixels loses more than that of a photo.
double LossyAllowance(const std::string& file) {
    return file == "yellow_rose-small-v5.bmp" ? 8 : 0;
}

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
            const bool lossless = way.minimumPsnr >= 40;
            EXPECT_GE(Psnr(page, expected), way.minimumPsnr - (lossless ? 0 : LossyAllowance(file)))
                << file << ", " << way.name;
        }
    }
}

// A photo stored in each orientation, in the formats that say it in their own way (PNG eXIf, WebP EXIF,
// the TIFF Orientation tag): every page shows the photo upright.
TEST_F(RealImages, EveryFormatsOrientationShowsThePictureUpright) {
    kpdftest::TempFolder folder;
    const auto made = kpdftest::Run(
        "/usr/bin/python3 " + kpdftest::Quote(std::string(KPDF_TEST_SOURCE_DIR) + "/oriented_images.py") +
        " " + kpdftest::Quote(PathOf("video-001.png")) + " " + kpdftest::Quote(folder.Root()));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const Pixels expected = UprightPicture(PathOf("video-001.png"));
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (const char* format : {"png", "webp", "tif"}) {
            const std::string file = "oriented-" + std::to_string(orientation) + "." + format;
            for (const Way& way : kWays) {
                const Written written =
                    MakeIn(way, folder.Root(), folder.Path(file), expected.width, expected.height);
                ASSERT_EQ(written.result, PDF_OK) << file << ", " << way.name;
                const Pixels page = Cropped(RenderPage(written.path, 72), expected.width, expected.height);
                EXPECT_GE(Psnr(page, expected), way.minimumPsnr) << file << ", " << way.name;
            }
        }
}

// The file without its APP14 marker segment.
std::string WithoutAdobeMarker(const std::string& jpeg) {
    std::string out = jpeg.substr(0, 2);
    size_t at = 2;
    while (at + 4 <= jpeg.size() && uint8_t(jpeg[at + 1]) != 0xDA) {
        const size_t length = size_t(uint8_t(jpeg[at + 2])) << 8 | uint8_t(jpeg[at + 3]);
        if (uint8_t(jpeg[at + 1]) != 0xEE)
            out += jpeg.substr(at, 2 + length);
        at += 2 + length;
    }
    return out + jpeg.substr(at);
}

TEST_F(RealImages, ACmykJpegShowsOnePictureWithOrWithoutItsAdobeMarker) {
    kpdftest::TempFolder folder;
    const std::string adobe = kpdftest::ReadFile(PathOf("video-001.cmyk.jpeg"));
    const std::string plain = WithoutAdobeMarker(adobe);
    ASSERT_LT(plain.size(), adobe.size());
    kpdftest::WriteFile(folder.Path("plain.jpg"), plain);
    const Pixels expected = UprightPicture(PathOf("video-001.cmyk.jpeg"));
    for (const std::string& path : {PathOf("video-001.cmyk.jpeg"), folder.Path("plain.jpg")})
        for (const Way& way : kWays) {
            const Written written = MakeIn(way, folder.Root(), path, expected.width, expected.height);
            ASSERT_EQ(written.result, PDF_OK) << path << ", " << way.name;
            const Pixels page = Cropped(RenderPage(written.path, 72), expected.width, expected.height);
            // Readers convert CMYK to RGB each in their own way; taken the other way round, the inks
            // give a picture close to black.
            EXPECT_GE(Psnr(page, expected), 20) << path << ", " << way.name;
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

namespace {

// Copies of a file damaged as files are found: cut short at several places, with one byte of a
// checksummed chunk changed, with the sizes in the headers set to 0.
std::vector<std::pair<std::string, std::string>> DamagedCopies(const std::string& name,
                                                               const std::string& bytes) {
    std::vector<std::pair<std::string, std::string>> copies;
    for (size_t part : {1, 2, 3})
        copies.push_back({"cut at " + std::to_string(part) + "/4", bytes.substr(0, bytes.size() * part / 4)});
    copies.push_back({"last 2 bytes cut", bytes.substr(0, bytes.size() - 2)});
    std::string changed = bytes;
    changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 0x55);
    copies.push_back({"a byte changed", changed});
    auto zeroed = [&](std::initializer_list<size_t> offsets) {
        std::string copy = bytes;
        for (size_t at : offsets)
            copy[at] = copy[at + 1] = 0;
        copies.push_back({"sizes 0", copy});
    };
    const auto ends = [&](const char* suffix) {
        return name.size() > 4 && name.find(suffix) != std::string::npos;
    };
    if (ends(".png"))
        zeroed({16, 18, 20, 22}); // IHDR width and height
    else if (ends(".gif"))
        zeroed({6, 8}); // the logical screen
    else if (ends(".bmp"))
        zeroed({18, 20, 22, 24});
    else if (ends(".jp")) {
        const size_t frame = bytes.find("\xFF\xC0");
        if (frame != std::string::npos)
            zeroed({frame + 5, frame + 7});
    }
    return copies;
}

bool Logged(const std::string& lead) {
    for (const std::string& line : HostMessages())
        if (line.compare(0, lead.size(), lead) == 0)
            return true;
    return false;
}

} // namespace

TEST_F(RealImages, DamagedCopiesGiveACheckedPageOrAReason) {
    kpdftest::TempFolder folder;
    for (const char* file : kFiles) {
        const std::string bytes = kpdftest::ReadFile(PathOf(file));
        for (const auto& [damage, copy] : DamagedCopies(file, bytes)) {
            const std::string what = std::string(file) + ", " + damage;
            HostMessages().clear();
            // Every page that is made passes the checkers (MakePages and PlaceImage check each file).
            const Written paged = MakePages(folder.Root(), "{}", {copy}, Source::Stream);
            ASSERT_TRUE(paged.result == PDF_OK || paged.result == PDF_ERR_IMAGE_LOAD) << what;
            if (paged.result == PDF_ERR_IMAGE_LOAD) {
                EXPECT_TRUE(Logged("Image decoding failed: ")) << what;
            }
            for (const char* config : {"{}", "{\"jpegMode\": 1}"}) {
                HostMessages().clear();
                const Written placed = PlaceImage(
                    folder.Root(), config, "{\"imageWidth\": 100, \"imageHeight\": 100}", copy, 0, true);
                ASSERT_TRUE(placed.result == PDF_OK || placed.result == PDF_ERR_IMAGE_LOAD) << what;
                if (placed.result == PDF_ERR_IMAGE_LOAD) {
                    EXPECT_TRUE(Logged("Image decoding failed: ")) << what;
                }
                // A JPEG cut short is never embedded as it is.
                if (damage.compare(0, 3, "cut") == 0 || damage.compare(0, 4, "last") == 0) {
                    EXPECT_EQ(placed.bytes.find(copy), std::string::npos) << what;
                }
            }
        }
    }
}

TEST_F(RealImages, ACutJpegIsDecodedAgainWithALogLine) {
    kpdftest::TempFolder folder;
    const std::string bytes = kpdftest::ReadFile(PathOf("video-001.jpeg"));
    const std::string cut = bytes.substr(0, bytes.size() * 3 / 4);
    HostMessages().clear();
    const Written placed = PlaceImage(folder.Root(), "{\"jpegMode\": 1}",
                                      "{\"imageWidth\": 150, \"imageHeight\": 103}", cut, 0, true);
    ASSERT_EQ(placed.result, PDF_OK);
    EXPECT_EQ(placed.bytes.find(cut), std::string::npos);
    EXPECT_TRUE(Logged("JPEG not embedded as it is: JPEG: the data ends before its end-of-image marker"));
    EXPECT_TRUE(Logged("Image repaired: JPEG: damaged data decoded as far as it goes"));
    // The whole file, and the file with bytes after its end-of-image marker, are embedded as they are.
    for (const std::string& whole : {bytes, bytes + std::string(100, '\0')}) {
        const Written embedded =
            PlaceImage(folder.Root(), "{}", "{\"imageWidth\": 150, \"imageHeight\": 103}", whole, 0, true);
        EXPECT_NE(embedded.bytes.find(whole), std::string::npos);
    }
    // One byte of coded data changed, the markers intact: libjpeg says "extraneous bytes before marker
    // 0xd9" but shows the picture as the decoders would, and so do the readers of the page, without a
    // word. Finding such damage would mean decoding every JPEG, so it is embedded as it is.
    std::string changed = bytes;
    changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 0x55);
    const Written embedded =
        PlaceImage(folder.Root(), "{}", "{\"imageWidth\": 150, \"imageHeight\": 103}", changed, 0, true);
    EXPECT_NE(embedded.bytes.find(changed), std::string::npos);
    kpdftest::TempFolder renders;
    const auto poppler = kpdftest::Run("pdftoppm -r 72 " + kpdftest::Quote(embedded.path) + " " +
                                       kpdftest::Quote(renders.Path("poppler")));
    EXPECT_EQ(poppler.exitCode, 0);
    EXPECT_EQ(poppler.output, "");
    const auto mupdf = kpdftest::Run("mutool draw -q -o " + kpdftest::Quote(renders.Path("mupdf.png")) + " " +
                                     kpdftest::Quote(embedded.path));
    EXPECT_EQ(mupdf.exitCode, 0);
    std::string said = mupdf.output;
    const std::string noIcc = "warning: ICC support is not available\n"; // MuPDF built without it
    if (said.compare(0, noIcc.size(), noIcc) == 0)
        said.erase(0, noIcc.size());
    EXPECT_EQ(said, "");
}

namespace {

// The mean difference of two pictures of a size, compared in blocks of 8 x 8 pixels: colours, not the
// way each reader samples edges.
double ColourError(const Pixels& a, const Pixels& b) {
    const Pixels x = AsRgb(a), y = AsRgb(b);
    if (x.width != y.width || x.height != y.height || x.width < 8 || x.height < 8)
        return 255;
    double sum = 0;
    int count = 0;
    for (int by = 0; by + 8 <= x.height; by += 8)
        for (int bx = 0; bx + 8 <= x.width; bx += 8)
            for (int c = 0; c < 3; ++c) {
                double mean = 0;
                for (int yy = by; yy < by + 8; ++yy)
                    for (int xx = bx; xx < bx + 8; ++xx)
                        mean += double(x.At(xx, yy)[c]) - double(y.At(xx, yy)[c]);
                sum += std::abs(mean / 64);
                ++count;
            }
    return sum / count;
}

} // namespace

TEST_F(RealImages, ProfilesAreKeptAndShownAsLittleCmsShowsThem) {
    kpdftest::TempFolder folder;
    const auto made = kpdftest::Run(
        "/usr/bin/python3 " + kpdftest::Quote(std::string(KPDF_TEST_SOURCE_DIR) + "/profiled_images.py") +
        " " + kpdftest::Quote(PathOf("video-001.png")) +
        " /usr/share/color/icc/compatibleWithAdobeRGB1998.icc" +
        " /usr/share/color/icc/ghostscript/default_cmyk.icc " + kpdftest::Quote(folder.Root()));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // An Adobe RGB photo in every format that carries a profile, and the same photo in a press CMYK.
    for (const std::string file :
         {"rgb.jpg", "rgb.png", "rgb-palette.png", "rgb.tif", "rgb.webp", "cmyk.jpg", "cmyk.tif"}) {
        const std::string path = folder.Path(file);
        const Pixels managed = ReadPnmFile(path + ".managed.ppm");
        const Pixels plain = ReadPnmFile(path + ".plain.ppm");
        const bool cmykJpeg = file == "cmyk.jpg", cmyk = cmykJpeg || file == "cmyk.tif";
        for (const Way& way : kWays) {
            const Written written = MakeIn(way, folder.Root(), path, managed.width, managed.height);
            ASSERT_EQ(written.result, PDF_OK) << file << ", " << way.name;
            // A CMYK picture that is decoded is shown in sRGB through its profile (a CMYK TIFF always
            // is); the others keep theirs.
            const bool embedded =
                !cmyk || (cmykJpeg && way.placed && std::string(way.config).find('2') == std::string::npos);
            EXPECT_EQ(written.bytes.find("/ICCBased") != std::string::npos, embedded)
                << file << ", " << way.name;
            const Pixels page = RenderPageWithPoppler(written.path, 72);
            const double error = ColourError(page, managed);
            EXPECT_LE(error, 6) << file << ", " << way.name;
            EXPECT_GE(ColourError(page, plain), error + 3) << file << ", " << way.name;
        }
    }
    // PDF/A-1 takes version 2 profiles only: a version 4 one is left out there, kept in PDF/A-2.
    for (const char* way : {"", "\"jpegMode\": 2"}) {
        const auto placed = [&](const std::string& file, int outputType) {
            const std::string config = "{\"pdfOutputType\": " + std::to_string(outputType) +
                                       (*way ? std::string(", ") + way : std::string()) + "}";
            return PlaceImage(folder.Root(), config.c_str(), "{\"imageWidth\": 150, \"imageHeight\": 103}",
                              kpdftest::ReadFile(folder.Path(file)), 0, true)
                       .bytes.find("/ICCBased") != std::string::npos;
        };
        EXPECT_FALSE(placed("rgb-v4.jpg", 2)) << way;
        EXPECT_TRUE(placed("rgb-v4.jpg", 4)) << way;
        EXPECT_TRUE(placed("rgb.jpg", 2)) << way;
    }
    // Archival output keeps its one sRGB output intent beside the images' own profiles.
    const Written archival =
        MakePages(folder.Root(), "{\"pdfOutputType\": 2}", {folder.Path("rgb.png")}, Source::File);
    ASSERT_EQ(archival.result, PDF_OK);
    EXPECT_NE(archival.bytes.find("/ICCBased"), std::string::npos);
    size_t intents = 0;
    for (size_t at = archival.bytes.find("/GTS_PDFA1"); at != std::string::npos;
         at = archival.bytes.find("/GTS_PDFA1", at + 1))
        ++intents;
    EXPECT_EQ(intents, 1u);
}
