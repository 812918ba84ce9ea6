// The image XObject handlers on encoded data: the JPEG header reader and the TIFF conversions.
#include "content/PDFPage.h"
#include "content/PageContentContext.h"
#include "engine/OutputStringBufferStream.h"
#include "engine/PdfDocumentWriter.h"
#include "images/JpegHeader.h"
#include "images/PngImageHandler.h"
#include "images/TiffImageHandler.h"

#include "PdfCheck.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <cstring>
#include <functional>

using namespace kestrel;

namespace {

// Describes a TIFF for MakeTiff. The rows must hold height times the packed row size, since
// MakeTiff reads that much: the defaults need 16 * 8 = 128 bytes.
struct TiffSpec {
    uint32_t width = 16, height = 8;
    uint16_t bits = 8, samples = 1, photometric = PHOTOMETRIC_MINISBLACK, compression = COMPRESSION_NONE;
    uint16_t predictor = PREDICTOR_NONE;
    uint32_t rowsPerStrip = 0; // 0: one strip
    // Marks one sample as unassociated alpha. The samples field must already count it, so RGB with
    // alpha has 4.
    bool extraAlpha = false;
    std::vector<uint8_t> rows; // packed rows, top first
};

// Lets libtiff write a real file and returns its bytes, so the handlers are fed what a TIFF writer
// produces and not a hand-made layout.
std::string MakeTiff(const TiffSpec& spec) {
    kpdftest::TempFolder folder;
    const std::string path = folder.Path("made.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, spec.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, spec.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, spec.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spec.samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, spec.photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, spec.compression);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, spec.rowsPerStrip ? spec.rowsPerStrip : spec.height);
    // The predictor tag belongs to the LZW and Deflate codecs, so it can be set only after the
    // compression tag has chosen one of them.
    if (spec.predictor != PREDICTOR_NONE)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, spec.predictor);
    if (spec.extraAlpha) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // One entry for each possible sample value: 4 bits give 16. TIFF colour maps hold 16-bit
    // levels, so the ramp runs from 0 to 65535, with entry 1 at 65535 / 15 = 4369. The same ramp
    // serves all three channels, which makes the palette grey.
    std::vector<uint16_t> map(size_t(1) << spec.bits);
    if (spec.photometric == PHOTOMETRIC_PALETTE) {
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = uint16_t(i * 65535 / (map.size() - 1));
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    }
    // Rows are rounded up to whole bytes: 16 pixels of 4 bits take 8 bytes, 20 RGB pixels of 8
    // bits take 60.
    const size_t rowBytes = (size_t(spec.width) * spec.bits * spec.samples + 7) / 8;
    // A copy, because TIFFWriteScanline takes a writable buffer and libtiff may work in it, while
    // the tests later compare decoded samples with spec.rows.
    std::vector<uint8_t> rows = spec.rows;
    for (uint32_t y = 0; y < spec.height; ++y)
        TIFFWriteScanline(tiff, rows.data() + y * rowBytes, y, 0);
    // The directory with the tags is written on closing, so the file must be closed before it is
    // read back.
    TIFFClose(tiff);
    return kpdftest::ReadFile(path);
}

// Repeatable test data that wraps at 256: byte 5 is 185 + 1 = 186, byte 7 is 260 - 256 = 4. The i
// / 5 term stops it repeating every 256 bytes (byte 256 is 51, byte 0 is 0), so shifted or swapped
// rows show up in a comparison.
std::vector<uint8_t> Pattern(size_t bytes) {
    std::vector<uint8_t> rows(bytes);
    for (size_t i = 0; i < bytes; ++i)
        rows[i] = uint8_t(i * 37 + i / 5);
    return rows;
}

// One page painting the TIFF's image XObject, written into memory.
struct Converted {
    // Stays false when the handler returns no image. The PDF is written all the same, with an
    // empty page.
    bool made = false;
    std::vector<std::string> procSets;
    std::string pdf;
    std::string path;
};

using Handler = std::function<std::optional<ImageXObject>(ObjectsContext&, const uint8_t*, size_t)>;

// The handler writes its image into the open document first. The page then gets a resource name
// for the image's id and paints it through that name. The stream must be started before the
// handler runs, the content context ended before WritePage, and the bytes taken only after EndPdf,
// when the file is complete.
Converted ConvertWith(const Handler& handler, const std::string& encoded, const std::string& folder) {
    OutputStringBufferStream output;
    PdfDocumentWriter engine;
    engine.StartPdfStream(output, 15, LogSettings(), WriterOptions());
    Converted converted;
    auto* bytes = reinterpret_cast<const uint8_t*>(encoded.data());
    const auto image = handler(engine.Objects(), bytes, encoded.size());
    PDFPage page(PDFRectangle{0, 0, 100, 100});
    if (image) {
        converted.made = true;
        converted.procSets = image->procSets;
        const std::string name = page.Resources().AddMapping(ResourcesDictionary::Kind::Image, image->id);
        PageContentContext* content = StartPageContentContext(engine.Document(), page);
        content->q();
        // An image XObject fills the unit square, so this scales it to the whole 100 by 100 page.
        content->cm(100, 0, 0, 100, 0, 0);
        content->Do(name);
        content->Q();
        EndPageContentContext(content);
    }
    engine.Document().WritePage(page);
    engine.EndPdf();
    converted.pdf = output.Bytes();
    // Counts across all calls, so a second conversion into the same folder does not overwrite the
    // first. Tests compare two results from one folder and need both paths to stay valid.
    static int counter = 0;
    converted.path = folder + "/tiff" + std::to_string(++counter) + ".pdf";
    kpdftest::WriteFile(converted.path, converted.pdf);
    // Runs for refused images too: a handler that gives up must still leave a valid document
    // behind.
    EXPECT_EQ(kpdftest::CheckPdf(converted.path), "");
    return converted;
}

Converted Convert(const std::string& tiff, const std::string& folder) {
    return ConvertWith([](ObjectsContext& objects, const uint8_t* bytes,
                          size_t size) { return CreateImageXObjectFromTIFFFile(objects, bytes, size); },
                       tiff, folder);
}

// The image's samples as pdfimages gives them (a PNM without its header); prefix names its files.
std::string DecodedSamples(const std::string& pdf, const std::string& prefix) {
    // Give each call in a folder its own prefix. The search below takes the first file that
    // exists, so one left by an earlier call could be read instead.
    kpdftest::Run("pdfimages " + kpdftest::Quote(pdf) + " " + kpdftest::Quote(prefix));
    for (const char* extension : {".pgm", ".ppm", ".pbm"}) {
        const std::string file = prefix + "-000" + extension;
        if (!kpdftest::Exists(file))
            continue;
        const std::string pnm = kpdftest::ReadFile(file);
        // pdfimages writes "P5\nW H\n255\n" (no maximum for P4).
        size_t at = 0;
        // Character 2 of the extension is 'b' only for ".pbm", whose header has two lines instead
        // of three. Each pass moves just behind the next line feed, so the samples start at the
        // final position.
        for (int line = 0; line < (extension[2] == 'b' ? 2 : 3); ++line)
            at = pnm.find('\n', at) + 1;
        return pnm.substr(at);
    }
    return {};
}

// Searches the raw bytes of the file, so it finds dictionary entries written in plain text but
// nothing inside a compressed stream.
bool Has(const std::string& pdf, const std::string& text) {
    return pdf.find(text) != std::string::npos;
}

} // namespace

TEST(JpegHeader, FindsTheFrameOrRefuses) {
    // The lengths are given because the literals contain zero bytes, at which a plain conversion
    // to std::string would stop. SOI takes 2 bytes and APP0 takes 6, so the frame marker's second
    // byte is at offset 9, the one the variants below replace. The frame stores height before
    // width: 0x20, then 0x30.
    const std::string sof0 =
        std::string("\xFF\xD8\xFF\xE0\x00\x04xx\xFF\xC0\x00\x0B\x08\x00\x20\x00\x30\x03", 19) +
        std::string(6, '\0') + std::string("\xFF\xDA", 2);
    auto info = ReadJpegInformation(reinterpret_cast<const uint8_t*>(sof0.data()), sof0.size());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 0x30);
    EXPECT_EQ(info->height, 0x20);
    EXPECT_EQ(info->components, 3);
    // A progressive frame (SOF2) has the same header layout and must be accepted as well.
    std::string sof2 = sof0;
    sof2[9] = char(0xC2);
    EXPECT_TRUE(ReadJpegInformation(reinterpret_cast<const uint8_t*>(sof2.data()), sof2.size()));
    std::string dht = sof0;
    dht[9] = char(0xC4); // not a frame: the scan follows without one
    EXPECT_FALSE(ReadJpegInformation(reinterpret_cast<const uint8_t*>(dht.data()), dht.size()));
    // The cuts leave nothing, SOI alone, half of the APP0 length, a frame that ends after its
    // length, and a frame with a height but no width.
    for (size_t keep : {size_t(0), size_t(2), size_t(5), size_t(12), size_t(15)})
        EXPECT_FALSE(ReadJpegInformation(reinterpret_cast<const uint8_t*>(sof0.data()), keep)) << keep;
    const std::string png = "\x89PNG\r\n\x1a\n";
    EXPECT_FALSE(ReadJpegInformation(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
    std::string longSegment = sof0;
    // The length becomes 0x7F04, or 32516 bytes, in a text of 27. The reader must stop there
    // rather than step past the end.
    longSegment[4] = char(0x7F); // APP0 claims more than there is
    EXPECT_FALSE(
        ReadJpegInformation(reinterpret_cast<const uint8_t*>(longSegment.data()), longSegment.size()));
}

// A lone Group 4 strip can serve as the data of a CCITTFaxDecode stream without being decoded.
// White as zero matches the filter's default, so neither /BlackIs1 nor /Decode may appear. Black
// as zero needs /BlackIs1 true.
TEST(TiffHandler, SingleStripGroup4IsCopiedByteForByte) {
    kpdftest::TempFolder folder;
    TiffSpec spec;
    spec.width = 64;
    spec.height = 32;
    spec.bits = 1;
    spec.photometric = PHOTOMETRIC_MINISWHITE;
    spec.compression = COMPRESSION_CCITTFAX4;
    // 64 pixels of 1 bit make rows of 8 bytes, and there are 32 of them.
    spec.rows = Pattern(8 * 32);
    const std::string tiff = MakeTiff(spec);
    const Converted converted = Convert(tiff, folder.Root());
    ASSERT_TRUE(converted.made);
    EXPECT_TRUE(Has(converted.pdf, "/Filter /CCITTFaxDecode"));
    EXPECT_TRUE(Has(converted.pdf, "/K -1"));
    EXPECT_FALSE(Has(converted.pdf, "/BlackIs1"));
    EXPECT_FALSE(Has(converted.pdf, "/Decode ["));
    EXPECT_EQ(converted.procSets, std::vector<std::string>({"ImageB"}));
    // The strip is the TIFF's own bytes.
    TiffSpec black = spec;
    black.photometric = PHOTOMETRIC_MINISBLACK;
    const Converted blackIs1 = Convert(MakeTiff(black), folder.Root());
    EXPECT_TRUE(Has(blackIs1.pdf, "/BlackIs1 true"));
    // The same bytes under the other photometric interpretation are the inverted picture.
    std::string inverted = DecodedSamples(blackIs1.path, folder.Root() + "/b");
    // Inverting whole bytes is exact here because a width of 64 leaves no padding bits at the end
    // of a row.
    for (char& byte : inverted)
        byte = char(~byte);
    EXPECT_EQ(DecodedSamples(converted.path, folder.Root() + "/a"), inverted);
}

// Each Group 4 strip is coded on its own, so two of them cannot be joined into one fax stream. The
// samples are decoded and packed with Flate instead. They then keep the TIFF's white as zero,
// which /Decode [1 0] has to turn round.
TEST(TiffHandler, TwoStripsAreDecodedAndWrittenWithFlate) {
    kpdftest::TempFolder folder;
    TiffSpec spec;
    spec.width = 64;
    spec.height = 32;
    spec.bits = 1;
    spec.photometric = PHOTOMETRIC_MINISWHITE;
    spec.compression = COMPRESSION_CCITTFAX4;
    spec.rowsPerStrip = 16;
    spec.rows = Pattern(8 * 32);
    const Converted converted = Convert(MakeTiff(spec), folder.Root());
    ASSERT_TRUE(converted.made);
    EXPECT_TRUE(Has(converted.pdf, "/Filter /FlateDecode"));
    EXPECT_TRUE(Has(converted.pdf, "/Decode [1 0]"));
    // The same picture in one strip takes the copying path, and both paths must decode to equal
    // samples.
    TiffSpec single = spec;
    single.rowsPerStrip = 0;
    EXPECT_EQ(DecodedSamples(converted.path, folder.Root() + "/a"),
              DecodedSamples(Convert(MakeTiff(single), folder.Root()).path, folder.Root() + "/b"));
}

// TIFF's horizontal predictor is the PDF's predictor 2, so the compressed bytes can be copied as
// long as the dictionary describes the rows: 3 colours, 20 columns. Without these entries a reader
// would show the differences between pixels instead of the pixels.
TEST(TiffHandler, CopiedDeflateAndLzwKeepTheirPredictor) {
    kpdftest::TempFolder folder;
    for (uint16_t compression : {uint16_t(COMPRESSION_ADOBE_DEFLATE), uint16_t(COMPRESSION_LZW)}) {
        TiffSpec spec;
        spec.width = 20;
        spec.height = 10;
        spec.samples = 3;
        spec.photometric = PHOTOMETRIC_RGB;
        spec.compression = compression;
        spec.predictor = PREDICTOR_HORIZONTAL;
        spec.rows = Pattern(20 * 10 * 3);
        const Converted converted = Convert(MakeTiff(spec), folder.Root());
        ASSERT_TRUE(converted.made);
        EXPECT_TRUE(Has(converted.pdf, compression == COMPRESSION_LZW ? "/LZWDecode" : "/FlateDecode"));
        EXPECT_TRUE(Has(converted.pdf, "/Predictor 2"));
        EXPECT_TRUE(Has(converted.pdf, "/Colors 3"));
        EXPECT_TRUE(Has(converted.pdf, "/Columns 20"));
        const std::string samples =
            DecodedSamples(converted.path, folder.Root() + "/" + std::to_string(compression));
        // Comparing with the rows given to libtiff proves that the predictor was undone exactly
        // once.
        EXPECT_EQ(samples, std::string(spec.rows.begin(), spec.rows.end())) << compression;
    }
}

TEST(TiffHandler, PaletteCmykAndAlphaBecomeTheRightColourSpaces) {
    kpdftest::TempFolder folder;
    TiffSpec palette;
    palette.bits = 4;
    palette.photometric = PHOTOMETRIC_PALETTE;
    palette.compression = COMPRESSION_LZW;
    // 16 pixels of 4 bits make 8 bytes a row, for 8 rows. The highest index of such a palette is
    // 15, the number expected after /DeviceRGB.
    palette.rows = Pattern(8 * 8);
    const Converted indexed = Convert(MakeTiff(palette), folder.Root());
    ASSERT_TRUE(indexed.made);
    EXPECT_TRUE(Has(indexed.pdf, "/Indexed /DeviceRGB 15 "));
    EXPECT_EQ(indexed.procSets, std::vector<std::string>({"ImageC", "ImageI"}));

    // Four samples tagged RGB, with no extra sample declared, are taken as CMYK, with every
    // channel inverted by /Decode.
    TiffSpec fourSamples;
    fourSamples.samples = 4;
    fourSamples.photometric = PHOTOMETRIC_RGB;
    fourSamples.rows = Pattern(16 * 8 * 4);
    const Converted cmyk = Convert(MakeTiff(fourSamples), folder.Root());
    ASSERT_TRUE(cmyk.made);
    EXPECT_TRUE(Has(cmyk.pdf, "/ColorSpace /DeviceCMYK"));
    EXPECT_TRUE(Has(cmyk.pdf, "/Decode [1 0 1 0 1 0 1 0]"));

    // The same four samples with the fourth declared as alpha become plain RGB, so the tag alone
    // decides between the two colour spaces.
    TiffSpec rgba = fourSamples;
    rgba.extraAlpha = true;
    const Converted rgb = Convert(MakeTiff(rgba), folder.Root());
    ASSERT_TRUE(rgb.made);
    EXPECT_TRUE(Has(rgb.pdf, "/ColorSpace /DeviceRGB"));
    std::string expected;
    // Three bytes of every four are kept: 0 to 2, then 4 to 6. The alpha is dropped, not blended
    // into the colours.
    for (size_t i = 0; i < rgba.rows.size(); i += 4)
        expected.append(reinterpret_cast<const char*>(rgba.rows.data()) + i, 3);
    EXPECT_EQ(DecodedSamples(rgb.path, folder.Root() + "/rgba"), expected);
}

TEST(TiffHandler, DamagedTiffsGiveNoImage) {
    kpdftest::TempFolder folder;
    TiffSpec spec;
    spec.compression = COMPRESSION_LZW;
    spec.rows = Pattern(16 * 8);
    const std::string tiff = MakeTiff(spec);
    for (size_t keep : {size_t(0), size_t(4), size_t(8), tiff.size() / 2, tiff.size() - 10}) {
        const Converted converted = Convert(tiff.substr(0, keep), folder.Root());
        // Up to 8 bytes there is no more than the file header, so no image can come out. For the
        // longer cuts the test leaves the outcome open, but ConvertWith still demands a valid PDF.
        if (keep < 16) {
            EXPECT_FALSE(converted.made) << keep;
        }
    }
    // The uncut file must convert, which ties the refusals above to the cut and not to the TIFF
    // itself.
    EXPECT_TRUE(Convert(tiff, folder.Root()).made);
}

namespace {

// Uses libpng's simplified interface, which is called twice: without a buffer to learn the size,
// then to write. The final resize trims the string to the size the second call reports.
std::string MakePng(int width, int height, uint32_t format, const std::vector<uint8_t>& pixels,
                    const std::vector<uint8_t>& colourMap = {}) {
    png_image image;
    // libpng expects the structure zeroed, with the version set, before its first use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    // Map entries are four bytes each, RGBA, so the 12-byte map in the test below has 3 entries.
    image.colormap_entries = static_cast<png_uint_32>(colourMap.size() / 4);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0,
                              colourMap.empty() ? nullptr : colourMap.data());
    std::string png(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0,
                                          colourMap.empty() ? nullptr : colourMap.data()));
    png.resize(size);
    return png;
}

// Fits the PNG handler to the Handler signature by handing on only the image part of its result. A
// refusal stays an empty optional.
std::optional<ImageXObject> PngXObject(ObjectsContext& objects, const uint8_t* bytes, size_t size) {
    const auto png = CreateImageXObjectFromPNGStream(objects, bytes, size);
    return png ? std::optional<ImageXObject>(png->image) : std::nullopt;
}

} // namespace

// The palette holds an opaque, a fully transparent and a half transparent entry (alpha 255, 0 and
// 128). The expected result is DeviceRGB with a soft mask and only ImageC, without the ImageI that
// the indexed TIFF gets.
TEST(PngHandler, TransparencyBecomesASoftMask) {
    kpdftest::TempFolder folder;
    // A palette PNG whose map has a transparent entry (written as tRNS).
    const std::vector<uint8_t> map = {255, 0, 0, 255, 0, 0, 255, 0, 10, 200, 30, 128};
    const std::vector<uint8_t> indices = {0, 1, 2, 0, 2, 1, 1, 0};
    const std::string palette = MakePng(4, 2, PNG_FORMAT_RGBA | PNG_FORMAT_FLAG_COLORMAP, indices, map);
    const Converted converted = ConvertWith(PngXObject, palette, folder.Root());
    ASSERT_TRUE(converted.made);
    EXPECT_TRUE(Has(converted.pdf, "/SMask "));
    EXPECT_TRUE(Has(converted.pdf, "/ColorSpace /DeviceRGB"));
    EXPECT_EQ(converted.procSets, std::vector<std::string>({"ImageC"}));
    const auto listed = kpdftest::Run("pdfimages -list " + kpdftest::Quote(converted.path));
    EXPECT_NE(listed.output.find("smask"), std::string::npos) << listed.output;

    // An image without alpha must get no soft mask at all, and grey samples need only ImageB.
    const std::vector<uint8_t> grey = {0, 50, 100, 150, 200, 250};
    const Converted plain = ConvertWith(PngXObject, MakePng(3, 2, PNG_FORMAT_GRAY, grey), folder.Root());
    ASSERT_TRUE(plain.made);
    EXPECT_FALSE(Has(plain.pdf, "/SMask"));
    EXPECT_EQ(plain.procSets, std::vector<std::string>({"ImageB"}));
    // pdfimages writes this grey image as a PGM or as a PPM of three equal channels.
    std::string tripled;
    for (uint8_t level : grey)
        tripled.append(3, char(level));
    const std::string decoded = DecodedSamples(plain.path, folder.Root() + "/grey");
    EXPECT_TRUE(decoded == std::string(grey.begin(), grey.end()) || decoded == tripled);

    // Half a PNG begins with a good signature and fails later, while the plain text fails at the
    // signature. Both must end without an image.
    const std::string png = MakePng(3, 2, PNG_FORMAT_GRAY, grey);
    EXPECT_FALSE(ConvertWith(PngXObject, png.substr(0, png.size() / 2), folder.Root()).made);
    EXPECT_FALSE(ConvertWith(PngXObject, "not a png", folder.Root()).made);
}
