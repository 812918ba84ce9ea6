// Bitmaps with hostile headers and damaged image files: the documented codes, never a crash.
#include "ImageFixtures.h"
#include "ImageWriting.h"

#include "PdfCheck.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace imagetest;

namespace {

// Stores value low byte first whatever the host's byte order, so 0x00FF0000 becomes the bytes 00
// 00 FF 00. It overwrites four bytes in place and never grows the string: at + 3 has to lie inside
// dib.
void Put32(std::string& dib, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        dib[at + i] = char(value >> (8 * i));
}

// The sound bitmap that the hostile variants start from: a 40-byte header, 256 table entries of 4
// bytes and 20 rows of 32 bytes, 1704 bytes in all.
std::string ValidDib() {
    return AsString(MakeDib(PalettePicture(30, 20, 8, false)));
}

// Gives back just the result code, since the header tests that use it have no need of the written
// PDF.
int PlaceDib(const std::string& folder, const std::string& dib) {
    return PlaceImage(folder, "{}", "{\"imageWidth\": 30, \"imageHeight\": 20}", dib, 0, false).result;
}

// A 32-bit DIB with a larger header (108 or 124 bytes) or bit-field masks, showing the same picture as
// the 40-byte one.
std::string WithHeader(const std::string& core, uint32_t headerSize, bool bitFields) {
    std::string header = core.substr(0, 40);
    // Apart from the size, and the compression set below, the header fields stay those of the
    // 40-byte original.
    Put32(header, 0, headerSize);
    std::string masks;
    masks.resize(12);
    // The masks stand in the order red, green, blue. Read as little-endian 32-bit values they
    // match rows stored as B, G, R and a fourth byte, which is how MakeDib writes them.
    Put32(masks, 0, 0x00FF0000);
    Put32(masks, 4, 0x0000FF00);
    Put32(masks, 8, 0x000000FF);
    // Offset 16 is the compression field, and 3 is BI_BITFIELDS.
    if (bitFields)
        Put32(header, 16, 3);
    // A 40-byte header has no room for masks, so they follow it as 12 extra bytes and the rows
    // start at 52 instead of 40. Without bit fields the result equals core.
    if (headerSize == 40)
        return header + (bitFields ? masks : "") + core.substr(40);
    std::string extra(headerSize - 40, '\0');
    // The larger headers hold the masks themselves, at offsets 40 to 51, so nothing comes between
    // header and rows. The masks are filled in even when compression stays 0. The copy needs
    // headerSize to be at least 52.
    std::memcpy(extra.data(), masks.data(), 12);
    return header + extra + core.substr(40);
}

} // namespace

TEST(BadInput, BitmapsWithHostileHeadersAreRefusedWith101) {
    const std::string valid = ValidDib();
    struct Case {
        const char* what;
        std::string dib;
    };
    std::vector<Case> cases;
    // Each variant starts from a fresh copy of valid, so a refusal can be put down to the one
    // field that was changed.
    auto variant = [&](const char* what, size_t at, uint32_t value) {
        std::string dib = valid;
        Put32(dib, at, value);
        cases.push_back({what, dib});
    };
    variant("width 0", 4, 0);
    // The cast stores the two's complement pattern 0xFFFFFFE2, which a reader of the signed width
    // field sees as -30.
    variant("negative width", 4, uint32_t(-30));
    variant("width above 65535", 4, 65536);
    variant("height 0", 8, 0);
    variant("height above 65535", 8, 70000);
    // A negative height normally means top-down rows, but this value has no positive counterpart
    // in 32 bits, so negating it would overflow.
    variant("height INT32_MIN", 8, 0x80000000u);
    variant("huge width and height", 4, 0x7FFFFFFF);
    variant("header size 12", 0, 12);
    variant("header size 64", 0, 64);
    variant("RLE8 compression", 16, 1);
    variant("bit fields on 8 bits", 16, 3);
    // 8-bit pixels can address 256 entries, so 257 is the first count that is too large.
    variant("biClrUsed above 256", 32, 257);
    variant("biClrUsed huge", 32, 0xFFFFFFFFu);
    std::string depth = valid;
    // The depth is set as a single byte because Put32 at offset 14 would also write over the first
    // two bytes of the compression field at 16.
    depth[14] = 16;
    cases.push_back({"16 bits", depth});
    depth[14] = 2;
    cases.push_back({"2 bits", depth});
    // The byte cut off is mere padding, as 30 pixels fill 30 of the 32 bytes of a row; the bitmap
    // must still be refused.
    cases.push_back({"short rows", valid.substr(0, valid.size() - 1)});
    cases.push_back({"header only", valid.substr(0, 40)});
    cases.push_back({"shorter than a header", valid.substr(0, 20)});
    cases.push_back({"empty", std::string()});
    kpdftest::TempFolder folder;
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceDib(folder.Root(), c.dib), PDF_ERR_IMAGE_LOAD) << c.what;
        if (!c.dib.empty()) {
            EXPECT_EQ(MakePages(folder.Root(), "{}", {c.dib}).result, PDF_ERR_IMAGE_LOAD) << c.what;
        }
    }
    // The untouched bitmap has to pass under the same conditions, or the refusals above would
    // prove nothing about the changed fields.
    EXPECT_EQ(PlaceDib(folder.Root(), valid), PDF_OK);
}

TEST(BadInput, LargerHeadersAndPlainBitFieldsAreTaken) {
    kpdftest::TempFolder folder;
    const DibSpec spec = ColourPhoto(30, 20, 32);
    const std::string core = AsString(MakeDib(spec));
    // The three layouts are masks in the header with compression 0, masks in the header with bit
    // fields, and masks after a 40-byte header.
    for (const auto& [headerSize, bitFields] :
         {std::pair{108u, false}, std::pair{124u, true}, std::pair{40u, true}}) {
        const std::string dib = WithHeader(core, headerSize, bitFields);
        // Compression 3 is lossless, which is what allows the exact comparison of pixels below.
        const Written written = MakePages(folder.Root(), "{\"compression\": 3}", {dib});
        ASSERT_EQ(written.result, PDF_OK) << headerSize;
        const auto images = ExtractImages(written.path);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].data, PicturedBy(spec).data) << headerSize << " " << bitFields;
    }
    std::string oddMasks = WithHeader(core, 40, true);
    Put32(oddMasks, 40, 0x000000FF); // red in the low byte: not the layout the rows have
    EXPECT_EQ(MakePages(folder.Root(), "{}", {oddMasks}).result, PDF_ERR_IMAGE_LOAD);
}

TEST(BadInput, AnAlphaMaskOfALargerHeaderIsFlattenedOntoWhite) {
    kpdftest::TempFolder folder;
    const DibSpec spec = ColourPhoto(30, 20, 32);
    std::string dib = WithHeader(AsString(MakeDib(spec)), 124, true);
    // This mask sits right after the three colour masks and picks the fourth byte of each pixel,
    // the one filled in the loop below.
    Put32(dib, 52, 0xFF000000); // the alpha mask
    // Rows are bottom-up: the first stored row is the picture's last. Alphas 0, 128 and 255 in turn.
    const uint8_t alphas[] = {0, 128, 255};
    for (size_t i = 0; i < 30 * 20; ++i)
        dib[124 + i * 4 + 3] = char(alphas[i % 3]);
    const Written written = MakePages(folder.Root(), "{\"compression\": 3}", {dib});
    ASSERT_EQ(written.result, PDF_OK);
    const auto images = ExtractImages(written.path);
    ASSERT_EQ(images.size(), 1u);
    const Pixels picture = PicturedBy(spec);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            // Turns a top-down position into the index of the stored pixel. For x = 0, y = 0 that
            // is 19 * 30 = 570, and 570 % 3 = 0 gives alpha 0.
            const int alpha = alphas[size_t((19 - y) * 30 + x) % 3];
            for (int c = 0; c < 3; ++c) {
                // Blends over white and rounds to nearest. A sample of 100 with alpha 128 gives
                // (12800 + 32385 + 127) / 255 = 177. The check allows 1 either way for a different
                // rounding.
                const int expected = (picture.At(x, y)[c] * alpha + 255 * (255 - alpha) + 127) / 255;
                ASSERT_NEAR(images[0].At(x, y)[c], expected, 1) << x << ", " << y;
            }
        }
    // Writers that leave the alpha bytes at zero mean an opaque picture.
    const Written opaque = MakePages(folder.Root(), "{\"compression\": 3}", {[&] {
                                         std::string zeros = dib;
                                         for (size_t i = 0; i < 30 * 20; ++i)
                                             zeros[124 + i * 4 + 3] = 0;
                                         return zeros;
                                     }()});
    // at(0) throws when no image came out, so a failed run fails the test instead of reading past
    // the end of the vector.
    EXPECT_EQ(ExtractImages(opaque.path).at(0).data, picture.data);
}

TEST(BadInput, DamagedImageFilesNeverCrash) {
    const char* seeds[] = {
        "image_jpeg/baseline.jpg",  "image_jpeg/cmyk.jpg",        "image_jpeg/progressive.jpg",
        "image_png/rgb.png",        "image_png/palette-trns.png", "image_tiff/g4-lzw.tif",
        "image_tiff/palette.tif",   "image_gif/still.gif",        "image_bmp/rle8.bmp",
        "image_webp/lossless.webp", "image_jpeg2000/rgb.jp2",     "image_pnm/grey.pgm"};
    kpdftest::TempFolder folder;
    for (const char* seed : seeds) {
        const std::string bytes = kpdftest::ReadFile(SeedFile(seed));
        // An empty seed would be refused at each length, and the checks below would pass without
        // testing a decoder.
        ASSERT_FALSE(bytes.empty()) << seed;
        // Half a file usually keeps its headers and loses picture data, while 16 and 3 bytes leave
        // little more than a signature.
        for (size_t keep : {bytes.size() / 2, size_t(16), size_t(3)}) {
            const std::string truncated = bytes.substr(0, keep);
            const int placed = PlaceImage(folder.Root(), "{\"jpegMode\": 2}",
                                          "{\"imageWidth\": 10, \"imageHeight\": 10}", truncated, 0, true)
                                   .result;
            // Either code passes, because a cut file may still hold enough for a picture.
            EXPECT_TRUE(placed == PDF_OK || placed == PDF_ERR_IMAGE_LOAD)
                << seed << " " << keep << ": " << placed;
            const int paged = MakePages(folder.Root(), "{}", {truncated}, Source::Stream).result;
            EXPECT_TRUE(paged == PDF_OK || paged == PDF_ERR_IMAGE_LOAD)
                << seed << " " << keep << ": " << paged;
        }
        std::string corrupt = bytes;
        // Starting a third of the way in leaves the opening bytes alone, so the format can still
        // be recognised and the damage reaches its decoder. XOR with a value other than zero
        // changes each byte it touches.
        for (size_t i = bytes.size() / 3; i < bytes.size(); i += 7)
            corrupt[i] = char(corrupt[i] ^ 0x5A);
        const int placed = PlaceImage(folder.Root(), "{\"jpegMode\": 2}",
                                      "{\"imageWidth\": 10, \"imageHeight\": 10}", corrupt, 0, true)
                               .result;
        EXPECT_TRUE(placed == PDF_OK || placed == PDF_ERR_IMAGE_LOAD) << seed << " corrupt: " << placed;
    }
    // Bytes of no image format, and no bytes at all, leave nothing to decode, so here a load error
    // is the one accepted answer.
    EXPECT_EQ(PlaceImage(folder.Root(), "{}", "{}", "garbage bytes", 0, true).result, PDF_ERR_IMAGE_LOAD);
    EXPECT_EQ(PlaceImage(folder.Root(), "{}", "{}", "", 0, true).result, PDF_ERR_IMAGE_LOAD);
}
