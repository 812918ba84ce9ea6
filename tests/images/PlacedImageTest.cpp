// Images placed on pages by AddDIBToPage and AddImageToPage: boxes, opacity, JPEG pass-through, EXIF.
#include "ImageFixtures.h"
#include "ImageWriting.h"

#include "PdfCheck.h"
#include "QpdfObjects.h"
#include "TempFolder.h"

#include <kestrelimage.h>

#include <gtest/gtest.h>

using namespace imagetest;

namespace {

// Replaces the string rather than appending, so Jpeg holds the whole file only when the encoder
// delivers it in one call.
int Collect(void* userData, const unsigned char* bytes, size_t count) {
    static_cast<std::string*>(userData)->assign(reinterpret_cast<const char*>(bytes), count);
    return 0;
}

std::string Jpeg(const DibSpec& spec, int quality = 90) {
    const auto dib = MakeDib(spec);
    std::string jpeg;
    EXPECT_EQ(SaveDIBtoJPEG(dib.data(), dib.size(), quality, &jpeg, Collect), 0);
    return jpeg;
}

// An APP1 Exif segment with one IFD entry, the orientation, placed right after the start of image.
std::string WithExifOrientation(const std::string& jpeg, int orientation) {
    // A big-endian TIFF block of 26 bytes: the header with the IFD at offset 8, an entry count of
    // 1, the 12-byte entry (tag 0x0112, type SHORT, count 1) and a zero offset for no further IFD.
    // The SHORT sits in the first two bytes of the four-byte value field, hence the two bytes of
    // padding after it. The explicit lengths are needed because the literals contain zero bytes.
    const std::string tiff = std::string("MM\0*\0\0\0\x08", 8) + std::string("\0\x01", 2) +
                             std::string("\x01\x12\0\x03\0\0\0\x01", 8) + char(0) + char(orientation) +
                             std::string(2, '\0') + std::string(4, '\0');
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    // A segment's length counts its own two bytes but not the marker: 6 + 26 + 2 = 34, written
    // high byte first as 00 22.
    const size_t length = body.size() + 2;
    const std::string segment = std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + body;
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

// The content stream of the first page, or an empty string when the page has none, so a comparison
// fails instead of reading past the list.
std::string Content(const Written& written) {
    const auto contents = QpdfObjects(written.bytes).PageContents(written.path);
    return contents.empty() ? std::string() : contents[0];
}

// True only when the whole JPEG stands in the document as one unbroken run, so a picture coded
// again does not count.
bool Embedded(const Written& written, const std::string& jpeg) {
    return written.bytes.find(jpeg) != std::string::npos;
}

// Four quadrants of clearly different colours, so that a turned picture shows at once.
DibSpec Quadrants(int width, int height) {
    DibSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colour = [width, height](int x, int y, uint8_t* rgb) {
        const bool right = x >= width / 2, bottom = y >= height / 2;
        static const uint8_t kColours[4][3] = {{230, 20, 20}, {20, 200, 20}, {20, 20, 230}, {240, 240, 20}};
        // Row by row from the top left: red, green, blue, yellow. In a 96 x 64 picture, pixel (48,
        // 10) is right and top, index 1, green.
        const uint8_t* c = kColours[(bottom ? 2 : 0) + (right ? 1 : 0)];
        rgb[0] = c[0];
        rgb[1] = c[1];
        rgb[2] = c[2];
    };
    return spec;
}

// The stored picture that a viewer turning it by the orientation shows as upright.
DibSpec StoredFor(const DibSpec& upright, int orientation) {
    DibSpec stored = upright;
    const int w = upright.width, h = upright.height;
    // Orientations 5 to 8 include a quarter turn or a transposition, so the stored picture has
    // width and height exchanged: 96 x 64 upright is stored as 64 x 96.
    const bool swapped = orientation >= 5 && orientation <= 8;
    stored.width = swapped ? h : w;
    stored.height = swapped ? w : h;
    // For each stored pixel (sx, sy), the upright pixel it becomes.
    auto source = [=](int sx, int sy, int& ux, int& uy) {
        // Cases 2 to 4 mirror or half-turn within the same size; 5 to 8 also exchange the axes, so
        // ux comes from sy and uy from sx. For orientation 6 and a 96 x 64 picture, stored (0, 0)
        // becomes (95, 0) and stored (63, 0) becomes (95, 63): the stored top row is the upright
        // right edge. Values outside 2 to 8 leave the picture as it is.
        switch (orientation) {
        case 2:
            ux = w - 1 - sx;
            uy = sy;
            break;
        case 3:
            ux = w - 1 - sx;
            uy = h - 1 - sy;
            break;
        case 4:
            ux = sx;
            uy = h - 1 - sy;
            break;
        case 5:
            ux = sy;
            uy = sx;
            break;
        case 6:
            ux = w - 1 - sy;
            uy = sx;
            break;
        case 7:
            ux = w - 1 - sy;
            uy = h - 1 - sx;
            break;
        case 8:
            ux = sy;
            uy = h - 1 - sx;
            break;
        default:
            ux = sx;
            uy = sy;
            break;
        }
    };
    const auto colour = upright.colour;
    // Captures by value, because the function is called after StoredFor has returned and its
    // locals are gone.
    stored.colour = [=](int sx, int sy, uint8_t* rgb) {
        int ux = 0, uy = 0;
        source(sx, sy, ux, uy);
        colour(ux, uy, rgb);
    };
    return stored;
}

// Allows 40 per channel for JPEG loss and rendering. Any two of the quadrant colours differ by at
// least 210 in some channel, so one can't pass for another.
bool Near(const uint8_t* a, const uint8_t* b) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > 40)
            return false;
    return true;
}

} // namespace

TEST(PlacedImages, TheBoxTurnsAndMovesAsTheItemSays) {
    kpdftest::TempFolder folder;
    const std::string dib = AsString(MakeDib(TextLikeBilevel(40, 20)));
    struct Case {
        const char* placement;
        const char* content;
    };
    // The matrix maps the unit square of the image onto the box. At 90 degrees its x axis becomes
    // (0, -100) and its y axis (50, 0), a clockwise turn about the position, and 450 degrees gives
    // the same turn. A blend mode alone adds no graphics state; together with a fillColor alpha of
    // 128 it sets /GS1 before the matrix.
    const Case cases[] = {
        {"{\"imageWidth\": 100, \"imageHeight\": 50, \"position\": [10, 20]}",
         "q\r\n100 0 0 50 10 20 cm\r\n/Im1 Do\r\nQ\r\n"},
        {"{\"imageWidth\": 100, \"imageHeight\": 50, \"rotate\": 90}",
         "q\r\n0 -100 50 0 0 0 cm\r\n/Im1 Do\r\nQ\r\n"},
        {"{\"imageWidth\": 100, \"imageHeight\": 50, \"rotate\": 450, \"position\": [5, 6]}",
         "q\r\n0 -100 50 0 5 6 cm\r\n/Im1 Do\r\nQ\r\n"},
        {"{\"imageWidth\": 100, \"imageHeight\": 50, \"blendMode\": \"Multiply\"}",
         "q\r\n100 0 0 50 0 0 cm\r\n/Im1 Do\r\nQ\r\n"},
        {"{\"imageWidth\": 100, \"imageHeight\": 50, \"fillColor\": [0, 0, 0, 128], \"blendMode\": "
         "\"Multiply\"}",
         "q\r\n/GS1 gs\r\n100 0 0 50 0 0 cm\r\n/Im1 Do\r\nQ\r\n"},
    };
    for (const Case& c : cases) {
        const Written written = PlaceImage(folder.Root(), "{}", c.placement, dib, 0, false);
        ASSERT_EQ(written.result, PDF_OK) << c.placement;
        EXPECT_EQ(Content(written), c.content) << c.placement;
    }
    // Indexes the last case, the one with alpha, so a case added before it must move this index.
    // The fill opacity is 128 / 255 = 0.501961, while the stroke opacity stays 1.
    const Written translucent = PlaceImage(folder.Root(), "{}", cases[4].placement, dib, 0, false);
    EXPECT_NE(translucent.bytes.find("/CA 1\r\n"), std::string::npos);
    EXPECT_NE(translucent.bytes.find("/ca 0.501961\r\n"), std::string::npos);
    EXPECT_NE(translucent.bytes.find("/BM /Multiply"), std::string::npos);
    const Written archival =
        PlaceImage(folder.Root(), "{\"pdfOutputType\": 2}", cases[4].placement, dib, 0, false);
    // With this output type the same item leaves no graphics state in the document at all, neither
    // opacity nor blend mode.
    EXPECT_EQ(archival.bytes.find("/ExtGState"), std::string::npos);
}

// A refused placement must leave no trace: the call reports the error, no image object is written
// and the page has no content. The document is still finished and has to pass the checkers.
TEST(PlacedImages, PlacementThatDoesNotParseDrawsNothing) {
    kpdftest::TempFolder folder;
    const std::string dib = AsString(MakeDib(TextLikeBilevel(40, 20)));
    for (const char* placement : {"not json", "", "{\"imageWidth\": "}) {
        const Written written = PlaceImage(folder.Root(), "{}", placement, dib, 0, false);
        EXPECT_EQ(written.result, PDF_ERR_INVALID_ARGUMENT) << placement;
        EXPECT_EQ(written.bytes.find("/XObject"), std::string::npos) << placement;
        EXPECT_TRUE(QpdfObjects(written.bytes).PageContents(written.path).empty()) << placement;
    }
    const Written null = PlaceImage(folder.Root(), "{}", nullptr, dib, 0, false);
    EXPECT_EQ(null.result, PDF_ERR_INVALID_ARGUMENT);
}

TEST(PlacedImages, JpegPassThroughFollowsTheModeAndTheWriterCompression) {
    kpdftest::TempFolder folder;
    const std::string plain = Jpeg(ColourPhoto(120, 80));
    // Orientation 6 means the stored 120 x 80 picture is seen as 80 x 120, which is also the 2:3
    // shape of the box below.
    const std::string exif = WithExifOrientation(plain, 6);
    const char* box = "{\"imageWidth\": 200, \"imageHeight\": 300, \"position\": [10, 20]}";
    struct Case {
        const char* config;
        const std::string* jpeg;
        bool embedded;
        const char* content;
    };
    // By default a JPEG without a turn is embedded, and one with a turn is coded again upright, so
    // its matrix is the plain one. Mode 1 embeds the turned file and lets the matrix do the
    // turning: (0, 0) goes to (10, 320), (1, 0) to (10, 20) and (0, 1) to (210, 320), which fills
    // the same box from x 10 to 210 and y 20 to 320. Mode 2 embeds neither, and a writer
    // compression of 2 also stops the embedding.
    const Case cases[] = {
        {"{}", &plain, true, "q\r\n200 0 0 300 10 20 cm\r\n/Im1 Do\r\nQ\r\n"},
        {"{}", &exif, false, "q\r\n200 0 0 300 10 20 cm\r\n/Im1 Do\r\nQ\r\n"},
        {"{\"jpegMode\": 1}", &exif, true, "q\r\n0 -300 200 0 10 320 cm\r\n/Im1 Do\r\nQ\r\n"},
        {"{\"jpegMode\": 1}", &plain, true, "q\r\n200 0 0 300 10 20 cm\r\n/Im1 Do\r\nQ\r\n"},
        {"{\"jpegMode\": 2}", &plain, false, "q\r\n200 0 0 300 10 20 cm\r\n/Im1 Do\r\nQ\r\n"},
        {"{\"compression\": 5}", &plain, true, "q\r\n200 0 0 300 10 20 cm\r\n/Im1 Do\r\nQ\r\n"},
        {"{\"compression\": 2}", &plain, false, "q\r\n200 0 0 300 10 20 cm\r\n/Im1 Do\r\nQ\r\n"},
    };
    for (const Case& c : cases) {
        // The call's own compression is 0 in each case, so the differences come from the writer's
        // configuration and the file.
        const Written written = PlaceImage(folder.Root(), c.config, box, *c.jpeg, 0, true);
        ASSERT_EQ(written.result, PDF_OK) << c.config;
        EXPECT_EQ(Embedded(written, *c.jpeg), c.embedded) << c.config;
        EXPECT_EQ(Content(written), c.content) << c.config;
        // Holds for the cases that are not embedded too: those pictures are coded as a new JPEG,
        // not stored in another format.
        EXPECT_NE(written.bytes.find("/DCTDecode"), std::string::npos) << c.config;
    }
    // pdfimages -j gives the embedded JPEG back byte for byte.
    const Written passed = PlaceImage(folder.Root(), "{}", box, plain, 0, true);
    kpdftest::Run("pdfimages -j " + kpdftest::Quote(passed.path) + " " + kpdftest::Quote(folder.Path("out")));
    // pdfimages numbers its output from 000, so this is the first image of the document.
    EXPECT_EQ(kpdftest::ReadFile(folder.Path("out-000.jpg")), plain);
}

TEST(PlacedImages, CmykGreyAndProgressiveJpegsKeepTheirColourSpace) {
    kpdftest::TempFolder folder;
    const char* box = "{\"imageWidth\": 50, \"imageHeight\": 50}";
    const Written cmyk =
        PlaceImage(folder.Root(), "{}", box, kpdftest::ReadFile(SeedFile("image_jpeg/cmyk.jpg")), 0, true);
    ASSERT_EQ(cmyk.result, PDF_OK);
    EXPECT_NE(cmyk.bytes.find("/ColorSpace /DeviceCMYK"), std::string::npos);
    // The reversed Decode array turns the samples round, so that 0 means full ink, the way CMYK
    // JPEGs with an Adobe marker commonly store them.
    EXPECT_NE(cmyk.bytes.find("/Decode [1 0 1 0 1 0 1 0]"), std::string::npos);
    // A grey palette picture has to come out of the encoder as a one-channel JPEG for the page to
    // name DeviceGray and the ImageB procedure set.
    const Written grey = PlaceImage(folder.Root(), "{}", box, Jpeg(PalettePicture(40, 40, 8, true)), 0, true);
    EXPECT_NE(grey.bytes.find("/ColorSpace /DeviceGray"), std::string::npos);
    EXPECT_NE(grey.bytes.find("/ImageB"), std::string::npos);
    const std::string progressive = kpdftest::ReadFile(SeedFile("image_jpeg/progressive.jpg"));
    const Written passed = PlaceImage(folder.Root(), "{}", box, progressive, 0, true);
    ASSERT_EQ(passed.result, PDF_OK);
    EXPECT_TRUE(Embedded(passed, progressive));
}

TEST(PlacedImages, ExifOrientationsRenderUpright) {
    kpdftest::TempFolder folder;
    const DibSpec upright = Quadrants(96, 64);
    const Pixels expected = PicturedBy(upright);
    // Runs past both ends of the EXIF range 1 to 8: StoredFor does not turn the picture for 0 and
    // 9, so the writer has to ignore those values.
    for (int orientation = 0; orientation <= 9; ++orientation) {
        const DibSpec stored = StoredFor(upright, orientation);
        const std::string jpeg = WithExifOrientation(Jpeg(stored, 95), orientation);
        // The box as it is seen on the page: 144 x 96 points, the upright picture's aspect.
        const Written written =
            PlaceImage(folder.Root(), "{\"jpegMode\": 1}",
                       "{\"imageWidth\": 144, \"imageHeight\": 96, \"position\": [100, 100]}", jpeg, 0, true);
        ASSERT_EQ(written.result, PDF_OK) << orientation;
        // Stops here unless the file went in untouched, so the upright picture checked below can
        // only come from the page's matrix and not from turned pixels.
        ASSERT_TRUE(Embedded(written, jpeg)) << orientation;
        const Pixels page = RenderPage(written.path, 72); // 400 x 400 pixels, one per point
        ASSERT_EQ(page.width, 400);
        // Box from x 100..244 and, counted from the top, y 204..300.
        for (int qy = 0; qy < 2; ++qy)
            for (int qx = 0; qx < 2; ++qx) {
                // The centre of each quadrant, far from the edges where JPEG coding and scaling
                // mix colours. The 48 x 32 quadrants have their centres at x 24 and 72, y 16 and
                // 48.
                const uint8_t* want = expected.At(24 + qx * 48, 16 + qy * 32);
                // The same centres scaled by 144 / 96 = 1.5 and moved to the box, whose top is at
                // 400 - 100 - 96 = 204. For the bottom right quadrant, (72, 48) in the picture is
                // (208, 276) on the page.
                const uint8_t* got = page.At(100 + 36 + qx * 72, 204 + 24 + qy * 48);
                EXPECT_TRUE(Near(want, got)) << "orientation " << orientation << " quadrant " << qx << qy;
            }
    }
}
