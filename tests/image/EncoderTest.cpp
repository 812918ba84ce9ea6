/*
 * Feeds synthetic DIBs to the TIFF, JPEG and JPEG 2000 encoders and to the bit-depth converter,
 * then decodes the results and compares pixels and metadata. Encoder output arrives through a
 * write callback in a Collector, from which the helpers hand back the first buffer. Lossless paths
 * are compared byte for byte; lossy ones against a PSNR bound or a one-piece TurboJPEG encoding of
 * the same pixels. The helpers check with EXPECT, so a failed call is recorded and the test goes
 * on with whatever data came back, possibly none.
 */
#include "Fixtures.h"

#include <gtest/gtest.h>
#include <openjpeg.h>
#include <tiffio.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace kimgtest {
namespace {

// Neither size is a round number, so padding and partial blocks come into play: a 1-bit row is 9
// bytes with 3 bits used in the last, a 24-bit row is 201 bytes padded to 204 in the DIB, and 45
// rows end in a partial 16-row JPEG block.
constexpr int kW = 67, kH = 45;

// Returns an empty buffer when the encoder wrote nothing. Tests of refused input pass the error
// they expect and ignore the result, since the comparison happens in here.
Bytes encodeWith(int (*encoder)(const unsigned char*, size_t, int, void*, KimgWriteCallback),
                 const Bytes& dib, int quality, int expectedCode = 0) {
    Collector collector;
    EXPECT_EQ(encoder(dib.data(), dib.size(), quality, &collector, collect), expectedCode);
    return collector.outputs.empty() ? Bytes{} : collector.outputs[0];
}

// Selectors used below: 8 gives CCITT Group 4, 9 LZW and 10 Adobe Deflate.
Bytes tiffOf(const Bytes& dib, int selector, int expectedCode = 0) {
    Collector collector;
    EXPECT_EQ(SaveDIBtoOnePageTiff(dib.data(), dib.size(), selector, 0, &collector, collect), expectedCode);
    return collector.outputs.empty() ? Bytes{} : collector.outputs[0];
}

Bytes flattenBgr(const std::vector<Bytes>& rows) {
    Bytes out;
    for (const auto& row : rows)
        out.insert(out.end(), row.begin(), row.end());
    return out;
}

// ---- TIFF ----

struct TiffFacts {
    uint16_t compression = 0, photometric = 0, predictor = 1, bits = 0, samples = 0;
    uint32_t strips = 0;
    std::vector<Bytes> rows;
    // Red column of the colour map in TIFF's 16-bit scale; stays empty when the file has no map.
    std::vector<uint16_t> red;
    float xResolution = 0;
};

// Goes through a temporary file because TIFFOpen takes a path. If opening fails, the facts keep
// their defaults and no rows, so comparisons in the caller fail too. The check is an EXPECT since
// gtest's ASSERT macros need a function returning void.
TiffFacts readTiff(const Bytes& file) {
    const std::string path = tempPath("encoded.tif");
    writeFile(path, file);
    TiffFacts facts;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(tiff, nullptr);
    if (!tiff)
        return facts;
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &facts.compression);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &facts.photometric);
    // The defaulted getter reports 1, meaning no prediction, when an LZW or Deflate file omits the
    // tag.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PREDICTOR, &facts.predictor);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &facts.bits);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &facts.samples);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &facts.xResolution);
    facts.strips = TIFFNumberOfStrips(tiff);
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    // The map arrays belong to the TIFF handle, so the values are copied out before TIFFClose.
    // Each has one entry per possible sample, 256 at 8 bits, however few colours the DIB defined.
    if (TIFFGetField(tiff, TIFFTAG_COLORMAP, &r, &g, &b))
        facts.red.assign(r, r + (1 << facts.bits));
    Bytes line(size_t(TIFFScanlineSize(tiff)));
    // Rows are read in ascending order because compressed strips can only be decoded sequentially.
    // libtiff undoes the predictor here, so the stored lines hold plain samples.
    for (uint32_t y = 0; y < height; ++y) {
        EXPECT_EQ(TIFFReadScanline(tiff, line.data(), y, 0), 1);
        facts.rows.push_back(line);
    }
    TIFFClose(tiff);
    std::remove(path.c_str());
    return facts;
}

TEST(TiffEncoder, BilevelDibsRoundTripWithTheRightPhotometric) {
    const auto rows = randomBits(kW, kH, 21);
    for (int selector : {8, 9, 10})
        for (bool whiteFirst : {true, false}) {
            // 11811 pixels per metre is 118.11 per centimetre, the value expected from the
            // resolution tag below. The final false makes the DIB bottom-up.
            DibSpec spec{kW, kH, 1, {}, 11811, 11811, false};
            spec.palette = whiteFirst ? std::vector<Colour>{{255, 255, 255}, {0, 0, 0}}
                                      : std::vector<Colour>{{0, 0, 0}, {255, 255, 255}};
            const TiffFacts facts = readTiff(tiffOf(makeDib(spec, rows), selector));
            EXPECT_EQ(facts.strips, 1u);
            EXPECT_NEAR(facts.xResolution, 118.11, 0.01);
            // Compares blackness instead of raw bits, which leaves the encoder free either to
            // invert the bits or to pick the other photometric. With min-is-white a 1 bit is
            // black, otherwise a 0 bit is.
            const bool zeroWhite = facts.photometric == PHOTOMETRIC_MINISWHITE;
            ASSERT_EQ(facts.rows.size(), size_t(kH));
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    // The leftmost pixel sits in the highest bit: x = 10 is byte 1, shifted right
                    // by 5. Stopping at kW keeps the unused padding bits of the last byte out of
                    // the comparison.
                    const int dibBit = rows[size_t(y)][size_t(x) / 8] >> (7 - x % 8) & 1;
                    const bool dibBlack = whiteFirst ? dibBit == 1 : dibBit == 0;
                    const int tiffBit = facts.rows[size_t(y)][size_t(x) / 8] >> (7 - x % 8) & 1;
                    const bool tiffBlack = zeroWhite ? tiffBit == 1 : tiffBit == 0;
                    ASSERT_EQ(dibBlack, tiffBlack) << selector << " " << whiteFirst;
                }
            if (selector == 8) {
                EXPECT_EQ(facts.compression, COMPRESSION_CCITTFAX4);
                EXPECT_EQ(facts.photometric, PHOTOMETRIC_MINISWHITE) << "G4 data always codes black as 1";
            }
        }
}

TEST(TiffEncoder, GreyAndColourUseHorizontalDifferencing) {
    const auto picture = gradientBgr(kW, kH);
    const Bytes colour = makeDib({kW, kH, 24, {}, 0, 0, false}, picture);
    std::vector<Colour> greys;
    for (int i = 0; i < 256; ++i)
        greys.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
    // The largest sample is 66 * 3 + 44 = 242, so the ramp never wraps and each row differs from
    // its neighbours, which exposes a flipped row order.
    std::vector<Bytes> greyRows(kH, Bytes(kW));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            greyRows[size_t(y)][size_t(x)] = uint8_t(x * 3 + y);
    const Bytes grey = makeDib({kW, kH, 8, greys, 0, 0, true}, greyRows);
    for (int selector : {9, 10}) {
        const TiffFacts c = readTiff(tiffOf(colour, selector));
        EXPECT_EQ(c.compression, selector == 9 ? COMPRESSION_LZW : COMPRESSION_ADOBE_DEFLATE);
        EXPECT_EQ(c.predictor, PREDICTOR_HORIZONTAL);
        EXPECT_EQ(c.photometric, PHOTOMETRIC_RGB);
        EXPECT_EQ(c.strips, 1u);
        // TIFF stores red first while the DIB stores blue first, so the expected rows are swapped
        // before comparing.
        EXPECT_EQ(flattenBgr(c.rows), flattenBgr(bgrToRgbRows(picture)));

        const TiffFacts g = readTiff(tiffOf(grey, selector));
        EXPECT_EQ(g.predictor, PREDICTOR_HORIZONTAL);
        EXPECT_EQ(g.photometric, PHOTOMETRIC_MINISBLACK);
        EXPECT_EQ(g.rows, greyRows) << "a top-down DIB keeps its row order";
    }
}

TEST(TiffEncoder, ColourPalettesBecomePaletteTiffs) {
    // Four entries only, and the pixel indices stay within 0 to 3. The TIFF map must still have
    // 256 entries, with 8-bit levels widened to 16 bits: 255 becomes 65535.
    const std::vector<Colour> palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
    std::vector<Bytes> rows(kH, Bytes(kW));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            rows[size_t(y)][size_t(x)] = uint8_t((x + y) % 4);
    const TiffFacts facts = readTiff(tiffOf(makeDib({kW, kH, 8, palette, 0, 0, false}, rows), 9));
    EXPECT_EQ(facts.photometric, PHOTOMETRIC_PALETTE);
    EXPECT_EQ(facts.predictor, 1);
    ASSERT_EQ(facts.red.size(), 256u);
    EXPECT_EQ(facts.red[0], 65535);
    EXPECT_EQ(facts.red[1], 0);
    // The raw indices must survive unchanged; a reordered palette would fail here even if the
    // colours came out the same.
    EXPECT_EQ(facts.rows, rows);
}

TEST(TiffEncoder, RefusesGroup4ForDeepDibsAndUnknownSelectors) {
    // Two different refusals: selector 8 exists but cannot code 24-bit pixels, while 5 is no known
    // selector at all.
    const Bytes colour = makeDib({4, 4, 24, {}, 0, 0, false}, std::vector<Bytes>(4, Bytes(12)));
    tiffOf(colour, 8, KIMG_ERR_UNSUPPORTED);
    tiffOf(colour, 5, KIMG_ERR_ARGUMENT);
}

// ---- JPEG ----

TEST(JpegEncoder, ColourDibsEncodeAboveAPsnrBoundWithTheirDensity) {
    const auto picture = gradientBgr(kW, kH);
    for (bool topDown : {false, true}) {
        // Pixels per metre times 0.0254 gives 299.9994 and 199.9996 dpi, so the 300 and 200
        // expected below require rounding; truncation would yield 299 and 199.
        const Bytes dib = makeDib({kW, kH, 24, {}, 11811, 7874, topDown}, picture);
        const Bytes jpeg = encodeWith(SaveDIBtoJPEG, dib, 90);
        int width = 0, height = 0, subsampling = -1;
        const Bytes decoded = decodeJpegBgr(jpeg, width, height, subsampling);
        EXPECT_EQ(width, kW);
        EXPECT_EQ(subsampling, TJSAMP_420);
        // The reference is the same for both row orders, so an encoder that ignored the DIB's
        // orientation would produce an upside-down picture and miss the bound.
        EXPECT_GT(psnr(decoded, flattenBgr(picture)), 28.0) << topDown;
        int xDpi = 0, yDpi = 0, bpp = 0;
        EXPECT_EQ(GetJPEGMetaData(jpeg.data(), jpeg.size(), nullptr, nullptr, &bpp, &xDpi, &yDpi, nullptr),
                  0);
        EXPECT_EQ(xDpi, 300);
        EXPECT_EQ(yDpi, 200);
        EXPECT_EQ(bpp, 24);
    }
}

TEST(JpegEncoder, GreyPaletteDibsGiveOneComponent) {
    // Index 0 maps to white here. An encoder that copied indices as samples without looking them
    // up would give black, and the check on the first pixel would fail.
    std::vector<Colour> greys;
    for (int i = 0; i < 256; ++i)
        greys.push_back({uint8_t(255 - i), uint8_t(255 - i), uint8_t(255 - i)}); // inverted table
    std::vector<Bytes> rows(size_t(kH), Bytes(size_t(kW), 0));
    // Quality -1 has to be accepted, unlike -2, which the range test expects to be refused.
    const Bytes jpeg = encodeWith(SaveDIBtoJPEG, makeDib({kW, kH, 8, greys, 0, 0, false}, rows), -1);
    int width = 0, height = 0, subsampling = -1;
    const Bytes decoded = decodeJpegBgr(jpeg, width, height, subsampling);
    EXPECT_EQ(subsampling, TJSAMP_GRAY);
    EXPECT_GE(decoded[0], 250) << "index 0 of an inverted grey table is white";
}

// Tall pictures are coded in stripes joined by restart markers; the coefficients are those of coding the
// picture in one piece, so both decode to the same pixels. Cases: stripe boundaries with and without a
// short last stripe, one-pixel columns, 32-bit and top-down rows, and a grey picture so wide that the
// restart interval (in MCUs, 16 bits) shortens the stripes.
TEST(JpegEncoder, StripedCodingDecodesLikeOnePieceCoding) {
    struct Case {
        int width, height, bitCount;
        bool topDown;
    };
    // Judging by the marker check below, 256 rows is the most a narrow picture may have without
    // restarts. So 600 leaves a short last stripe of 88 rows, 512 divides evenly, 257 leaves a
    // single row and 255 stays in one piece. The 65500-wide grey picture has 8188 blocks per block
    // row; only 8 such rows fit a 16-bit interval, which caps a stripe at 64 lines.
    const Case cases[] = {{67, 600, 24, false}, {67, 512, 24, true},    {1, 300, 24, false},
                          {33, 257, 32, false}, {65500, 130, 8, false}, {40, 255, 24, false}};
    std::vector<Colour> greys;
    for (int i = 0; i < 256; ++i)
        greys.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
    tjhandle compressor = tjInitCompress();
    for (const Case& c : cases) {
        const int channels = c.bitCount / 8;
        // In the 32-bit case the fourth byte of each pixel also gets pattern values. TurboJPEG
        // skips it under TJPF_BGRX, so the encoder must ignore it as well to match.
        std::vector<Bytes> rows(size_t(c.height), Bytes(size_t(c.width) * size_t(channels)));
        for (int y = 0; y < c.height; ++y)
            for (size_t i = 0; i < rows[size_t(y)].size(); ++i)
                rows[size_t(y)][i] = uint8_t((i * 7 + size_t(y) * 3 + (i * size_t(y)) % 13) & 0xFF);
        const Bytes dib = makeDib(
            {c.width, c.height, c.bitCount, c.bitCount == 8 ? greys : std::vector<Colour>{}, 0, 0, c.topDown},
            rows);
        const Bytes striped = encodeWith(SaveDIBtoJPEG, dib, 80);
        // Tightly packed top-down copy without DIB padding, matching the pitch of 0 passed to
        // TurboJPEG.
        Bytes plain(size_t(c.width) * size_t(channels) * size_t(c.height));
        for (int y = 0; y < c.height; ++y)
            std::memcpy(&plain[size_t(y) * rows[0].size()], rows[size_t(y)].data(), rows[0].size());
        // Starting from null lets TurboJPEG allocate the buffer, which must go back through tjFree
        // once copied. Quality and subsampling have to equal the encoder's, or the coefficients
        // would differ and the exact comparison would fail.
        unsigned char* whole = nullptr;
        unsigned long wholeSize = 0;
        const int format = c.bitCount == 8 ? TJPF_GRAY : c.bitCount == 24 ? TJPF_BGR : TJPF_BGRX;
        ASSERT_EQ(tjCompress2(compressor, plain.data(), c.width, 0, c.height, format, &whole, &wholeSize,
                              c.bitCount == 8 ? TJSAMP_GRAY : TJSAMP_420, 80, 0),
                  0);
        const Bytes onePiece(whole, whole + wholeSize);
        tjFree(whole);
        const std::string label = std::to_string(c.width) + " x " + std::to_string(c.height);
        int width = 0, height = 0, stripedSampling = -1, onePieceSampling = -1;
        const Bytes stripedPixels = decodeJpegBgr(striped, width, height, stripedSampling);
        // Checked before the one-piece decode below, which overwrites width and height.
        EXPECT_EQ(width, c.width) << label;
        EXPECT_EQ(height, c.height) << label;
        EXPECT_TRUE(stripedPixels == decodeJpegBgr(onePiece, width, height, onePieceSampling)) << label;
        EXPECT_EQ(stripedSampling, onePieceSampling) << label;
        // Start of a DRI segment: the marker FF DD and its length of 4. Entropy-coded data cannot
        // contain it, because an FF byte there is followed by a stuffed zero or a restart marker.
        const uint8_t restartInterval[] = {0xFF, 0xDD, 0, 4};
        const bool restarts = std::search(striped.begin(), striped.end(), std::begin(restartInterval),
                                          std::end(restartInterval)) != striped.end();
        EXPECT_EQ(restarts, c.height > 256 || c.width > 4096) << label;
        // Room for the restart markers, byte alignment and DC prediction resets: a one-piece file
        // of 100000 bytes allows just under 100164.
        EXPECT_LT(double(striped.size()), double(onePiece.size()) * 1.001 + 64) << label;
    }
    tjDestroy(compressor);
}

TEST(JpegEncoder, RefusesQualityOutOfRange) {
    const Bytes dib = makeDib({4, 4, 24, {}, 0, 0, false}, std::vector<Bytes>(4, Bytes(12)));
    encodeWith(SaveDIBtoJPEG, dib, 101, KIMG_ERR_ARGUMENT);
    encodeWith(SaveDIBtoJPEG, dib, -2, KIMG_ERR_ARGUMENT);
}

// ---- JPEG 2000 ----

OPJ_SIZE_T readSpan(void* buffer, OPJ_SIZE_T count, void* user) {
    // Read callback for OpenJPEG; user points to the file and the current offset, which advances
    // with each call. A 100000-byte file read in 65536-byte requests yields 65536, then 34464,
    // then -1, OpenJPEG's signal for end of stream.
    auto* span = static_cast<std::pair<const Bytes*, size_t>*>(user);
    const size_t left = span->first->size() - span->second;
    if (left == 0)
        return OPJ_SIZE_T(-1);
    const size_t n = std::min<size_t>(count, left);
    std::memcpy(buffer, span->first->data() + span->second, n);
    span->second += n;
    return n;
}

// Decodes a JP2 file with OpenJPEG into interleaved 8-bit samples.
Bytes decodeJp2(const Bytes& file, int& components) {
    // On failure the result is empty and components keeps the caller's value, which is why callers
    // set it to 0 first.
    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_JP2);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_setup_decoder(codec, &parameters);
    std::pair<const Bytes*, size_t> span{&file, 0};
    opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_TRUE);
    // The span is a local that must outlive the stream; the null free function keeps OpenJPEG from
    // trying to release it.
    opj_stream_set_user_data(stream, &span, nullptr);
    opj_stream_set_user_data_length(stream, file.size());
    opj_stream_set_read_function(stream, readSpan);
    opj_image_t* image = nullptr;
    Bytes out;
    if (opj_read_header(stream, codec, &image) && opj_decode(codec, stream, image)) {
        components = int(image->numcomps);
        // Takes the size from the first component and applies it to the rest, so it relies on
        // components that are not subsampled.
        const size_t pixels = size_t(image->comps[0].w) * image->comps[0].h;
        for (size_t i = 0; i < pixels; ++i)
            for (int c = components - 1; c >= 0; --c) // BGR order like the DIB
                out.push_back(uint8_t(image->comps[c].data[i]));
    }
    // Accepts null, so the same cleanup serves when the header could not be read.
    opj_image_destroy(image);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    return out;
}

TEST(Jp2Encoder, QualityControlsSizeAndLosslessIsExact) {
    auto picture = gradientBgr(kW, kH);
    Random random(5); // photographic noise, so that a lower quality has something to drop
    // Halving leaves at most 127 and the noise adds at most 31, so samples end at 158 or below and
    // nothing is clipped. The fixed seed keeps the sizes repeatable.
    for (auto& row : picture)
        for (auto& sample : row)
            sample = uint8_t(std::min(255u, sample / 2 + random.next() % 32));
    const Bytes dib = makeDib({kW, kH, 24, {}, 0, 0, false}, picture);
    const Bytes lossless = encodeWith(SaveDIBtoJP2, dib, 100);
    const Bytes high = encodeWith(SaveDIBtoJP2, dib, 80);
    const Bytes standard = encodeWith(SaveDIBtoJP2, dib, -1);
    ASSERT_FALSE(lossless.empty());
    // A JP2 file opens with its signature box: four bytes of length, then the type checked here.
    EXPECT_EQ(Bytes(lossless.begin() + 4, lossless.begin() + 8), (Bytes{'j', 'P', ' ', ' '}));
    EXPECT_NE(std::search(lossless.begin(), lossless.end(), std::begin("colr"), std::end("colr") - 1),
              lossless.end());
    // Sizes must fall strictly from 100 to 80 to -1, so the default quality has to compress harder
    // than 80.
    EXPECT_GT(lossless.size(), high.size());
    EXPECT_GT(high.size(), standard.size());
    int components = 0;
    EXPECT_EQ(decodeJp2(lossless, components), flattenBgr(picture));
    EXPECT_EQ(components, 3);
    EXPECT_GT(psnr(decodeJp2(high, components), flattenBgr(picture)), 30.0);
}

TEST(Jp2Encoder, GreyDibsGiveOneComponentAndTinyImagesWork) {
    std::vector<Colour> greys;
    for (int i = 0; i < 256; ++i)
        greys.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
    // Tiny sizes leave little for the wavelet levels to halve: 1 cannot be halved and 3 goes to 2,
    // then 1, while 40 survives five halvings. The identity grey table makes index 77 the expected
    // sample.
    for (int size : {1, 3, 40}) {
        std::vector<Bytes> rows(size_t(size), Bytes(size_t(size), 77));
        const Bytes jp2 = encodeWith(SaveDIBtoJP2, makeDib({size, size, 8, greys, 0, 0, false}, rows), 100);
        int components = 0;
        const Bytes decoded = decodeJp2(jp2, components);
        EXPECT_EQ(components, 1) << size;
        EXPECT_EQ(decoded, Bytes(size_t(size) * size_t(size), 77)) << size;
    }
}

TEST(Jp2Encoder, DecodesBackThroughTheLoader) {
    const auto picture = gradientBgr(kW, kH);
    const Bytes jp2 = encodeWith(SaveDIBtoJP2, makeDib({kW, kH, 24, {}, 0, 0, false}, picture), 100);
    const auto dibs = loadAll(jp2);
    ASSERT_EQ(dibs.size(), 1u);
    Bytes bgr;
    // Takes the 201 pixel bytes of each row and drops anything after them, so row padding from the
    // loader cannot disturb the comparison.
    for (const auto& row : dibs[0].rows)
        bgr.insert(bgr.end(), row.begin(), row.begin() + kW * 3);
    EXPECT_EQ(bgr, flattenBgr(picture));
}

// Write callback that takes the whole chunk and returns count to report success; it can only
// append, never go back to patch earlier bytes.
OPJ_SIZE_T appendOutput(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* out = static_cast<Bytes*>(user);
    out->insert(out->end(), static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + count);
    return count;
}

// A bare J2K codestream (no JP2 boxes) of a grey ramp, written by OpenJPEG.
Bytes makeJ2kCodestream(int width, int height) {
    // Zero-initialised, so the samples are unsigned and start at the origin. Width must be at
    // least 2, because the ramp divides by width - 1.
    opj_image_cmptparm_t component = {};
    component.dx = component.dy = 1;
    component.w = OPJ_UINT32(width);
    component.h = OPJ_UINT32(height);
    component.prec = 8;
    opj_image_t* image = opj_image_create(1, &component, OPJ_CLRSPC_GRAY);
    // opj_image_create leaves the image extent at zero; unless it is set here the picture area
    // would be empty.
    image->x1 = OPJ_UINT32(width);
    image->y1 = OPJ_UINT32(height);
    for (int i = 0; i < width * height; ++i)
        image->comps[0].data[i] = (i % width) * 255 / (width - 1);
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    // One quality layer with rate 0 means no size limit, which together with the default
    // reversible transform makes the stream lossless. The decoder test can therefore expect exact
    // values.
    parameters.tcp_numlayers = 1;
    parameters.cp_disto_alloc = 1;
    parameters.tcp_rates[0] = 0;
    // Three resolutions are two halvings, which suits small pictures: 33 x 9 becomes 17 x 5, then
    // 9 x 3.
    parameters.numresolution = 3;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    Bytes out;
    opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
    opj_stream_set_user_data(stream, &out, nullptr);
    opj_stream_set_write_function(stream, appendOutput);
    // The calls depend on this order, and the && chain stops at the first that fails.
    EXPECT_TRUE(opj_setup_encoder(codec, &parameters, image) && opj_start_compress(codec, image, stream) &&
                opj_encode(codec, stream) && opj_end_compress(codec, stream));
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return out;
}

TEST(Jp2Decoder, BareCodestreamsDecodeToGrey) {
    const Bytes j2k = makeJ2kCodestream(33, 9);
    int format = 0;
    // Without JP2 boxes there is no signature box to find, so the format must be recognised from
    // the codestream itself.
    ASSERT_EQ(kestrFindMemoryFormatStream(j2k.data(), j2k.size(), &format), 0);
    EXPECT_EQ(format, KIMG_FORMAT_JPEG2000);
    const auto dibs = loadAll(j2k);
    ASSERT_EQ(dibs.size(), 1u);
    EXPECT_EQ(dibs[0].bitCount, 8);
    EXPECT_EQ(dibs[0].width, 33);
    // Last pixel of the last row: 32 * 255 / 32 = 255, the bright end of the ramp.
    EXPECT_EQ(dibs[0].index(32, 8), 255);
    EXPECT_EQ(dibs[0].index(0, 0), 0);
}

// ---- Bit depth ----

TEST(BitDepth, ColourBecomesGreyAtEveryDepth) {
    const std::vector<Bytes> rows = {
        {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}}; // red green blue white
    const Bytes dib = makeDib({4, 1, 24, {}, 2835, 2835, false}, rows);
    struct Case {
        int depth;
        std::vector<int> values; // grey level of each pixel
    };
    // At 8 bits the levels follow the usual luma weights, for example 0.299 * 255 = 76 for red. At
    // 4 bits they snap to the nearest multiple of 17: 76 to 68, 150 to 153, 29 to 34. At 1 bit, 76
    // falls to black and 150 rises to white.
    for (const Case& c :
         {Case{8, {76, 150, 29, 255}}, Case{4, {68, 153, 34, 255}}, Case{1, {0, 255, 0, 255}}}) {
        void* out = nullptr;
        size_t size = 0;
        ASSERT_EQ(DIBChangeBitDepth(dib.data(), dib.size(), mallocAllocator, &out, &size, c.depth, 0), 0);
        // Copies the output into a Bytes before std::free releases it, which is the matching call
        // for mallocAllocator.
        const DecodedDib grey = readDib(Bytes(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + size));
        std::free(out);
        EXPECT_EQ(grey.bitCount, c.depth);
        EXPECT_EQ(grey.xPerMetre, 2835u);
        // Compares palette colours, not indices: 68 could not be a 4-bit index. One channel is
        // enough for grey.
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(grey.pixel(x, 0).green, c.values[size_t(x)]) << c.depth << " " << x;
    }
    void* out = nullptr;
    size_t size = 0;
    // Depth 2 must be refused, with out left null so that the caller has nothing to free.
    EXPECT_NE(DIBChangeBitDepth(dib.data(), dib.size(), mallocAllocator, &out, &size, 2, 0), 0);
    EXPECT_EQ(out, nullptr);
}

} // namespace
} // namespace kimgtest
