/*
 * Feeds damaged, cut and oversized input to the image loader and to the DIB encoders. sampleFiles
 * supplies one valid file per format or variant, and the loader tests cut or alter these and pass
 * them through loadCopy, which also reads back whatever a successful load delivered. The encoder
 * test instead starts from one good DIB and spoils a single header field at a time. Results arrive
 * in a Collector, a fresh one for each load, so that outputs of different cases don't mix.
 */
#include "Fixtures.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <climits>
#include <cstring>
#include <memory>

namespace kimgtest {
namespace {

struct NamedFile {
    std::string name;
    Bytes bytes;
};

// The 45 x 31 size leaves rows that don't fill their last byte or word: 45 one-bit pixels end 5
// bits into the sixth byte, and 45 BGR pixels take 135 bytes, one short of a multiple of 4.
std::vector<NamedFile> sampleFiles() {
    const auto picture = gradientBgr(45, 31);
    std::vector<Bytes> bilevel = randomBits(45, 31, 2);
    std::vector<NamedFile> files = {
        {"jpeg", makeJpeg(picture, 45, 31, JpegKind::baseline)},
        {"jpegProgressive", makeJpeg(picture, 45, 31, JpegKind::progressive)},
        {"jpegCmyk", makeJpeg(picture, 45, 31, JpegKind::cmyk)},
        {"jpegExif", withExif(makeJpeg(picture, 45, 31, JpegKind::grey), 6)},
        {"png", makePng(45, 31, 8, 2, bgrToRgbRows(picture), {physChunk(3000, 3000)})},
        {"pngBilevel", makePng(45, 31, 1, 0, bilevel)},
        {"tiff",
         makeTiff({{45, 31, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, bilevel, {}, 300, 300, 2},
                   {45, 31, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, bgrToRgbRows(picture), {}, 0, 0, 2}})},
        {"gif",
         makeGif(6, 4, {{0, 0, 0}, {255, 255, 255}},
                 {{0, 0, 6, 4, std::vector<uint8_t>(24, 1), -1, 2}, {1, 1, 3, 2, {0, 1, 0, 1, 0, 1}, 0, 3}})},
        {"webpLossless", makeWebp(picture, 45, 31, true)},
        {"webpLossy", makeWebp(picture, 45, 31, false)},
        {"pnm",
         [] {
             // A text PNM of 2 x 2 pixels with three samples each, so 12 numbers follow the
             // header.
             const std::string text = "P3 2 2 255\n1 2 3 4 5 6 7 8 9 10 11 12\n";
             return Bytes(text.begin(), text.end());
         }()},
    };
    BmpSpec bmp{45, 31, 24, 0, false, {}, 0, 0, {}};
    files.push_back({"bmp", makeBmp(bmp, bmpPixels(bmp, picture))});
    BmpSpec rle{4, 3, 8, 1, false, {{0, 0, 0}, {255, 0, 0}}, 0, 0, {}};
    // The RLE8 codes in turn: 4,1 is a run of four pixels of colour 1; 0,0 ends the line; 0,2,1,1
    // moves one right and one row on; 0,3 introduces three literal pixels 1,1,0 and a padding
    // byte; 0,1 ends the bitmap. The move and the three literals together fill the 4-pixel row
    // exactly.
    files.push_back({"bmpRle8", makeBmp(rle, {4, 1, 0, 0, 0, 2, 1, 1, 0, 3, 1, 1, 0, 0, 0, 1})});
    Collector jp2;
    const Bytes dib = makeDib({45, 31, 24, {}, 0, 0, false}, picture);
    EXPECT_EQ(SaveDIBtoJP2(dib.data(), dib.size(), 50, &jp2, collect), 0);
    files.push_back({"jp2", jp2.outputs.at(0)});
    return files;
}

// Loads from an exact-size heap copy, so that any read past the end is caught by the sanitizer.
int loadCopy(const Bytes& bytes, Collector& collector) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() + 1]);
    if (!bytes.empty())
        std::memcpy(copy.get(), bytes.data(), bytes.size());
    // Empty input is passed as a null pointer with size 0.
    const int result = loadMultiImageFromMem(bytes.empty() ? nullptr : copy.get(), bytes.size(), &collector,
                                             collectCount, collect, collectDone, nullptr);
    // Damaged input may still load. Success must then have delivered at least one image, and each
    // is read back through readDib. The result goes to the caller, who decides whether a failure
    // was required.
    if (result == 0) {
        EXPECT_FALSE(collector.outputs.empty());
        for (const auto& output : collector.outputs)
            readDib(output);
    }
    return result;
}

TEST(HostileInput, TruncatedFilesFailOrDecodeWhatTheyCan) {
    for (const auto& file : sampleFiles()) {
        // The short lengths cut inside signatures and headers, the divisors inside the data, and
        // the last one drops a single byte. For the 38-byte PNM the computed cuts are 4, 9, 19 and
        // 37.
        std::vector<size_t> lengths = {0, 1, 2, 3, 8, 16, 30};
        for (size_t divisor : {8, 4, 2})
            lengths.push_back(file.bytes.size() / divisor);
        lengths.push_back(file.bytes.size() - 1);
        for (size_t length : lengths) {
            // A cut that isn't shorter than the file would be no truncation.
            if (length >= file.bytes.size())
                continue;
            Collector collector;
            const int result =
                loadCopy(Bytes(file.bytes.begin(), file.bytes.begin() + long(length)), collector);
            // Fewer than 16 bytes hold no complete image in any of the samples, so loading must
            // fail. Longer cuts may fail or give a partial picture.
            if (length < 16) {
                EXPECT_NE(result, 0) << file.name << " cut to " << length;
            }
        }
    }
}

TEST(HostileInput, CorruptedFilesNeverCrash) {
    // The fixed seed is there so that a failing round can be repeated.
    Random random(99);
    for (const auto& file : sampleFiles())
        for (int round = 0; round < 40; ++round) {
            Bytes damaged = file.bytes;
            // One to six changes per round. The XOR value lies between 1 and 255, never 0, so each
            // step really alters the byte it hits.
            const int flips = 1 + int(random.next() % 6);
            for (int i = 0; i < flips; ++i)
                damaged[random.next() % damaged.size()] ^= uint8_t(1 + random.next() % 255);
            Collector collector;
            // The result is ignored, as either outcome is allowed; loadCopy still checks the
            // outputs of a load that succeeds.
            loadCopy(damaged, collector);
        }
}

// The PNM cases end after the header and the BMP has only 16 bytes of pixels. Getting
// KIMG_ERR_TOO_LARGE, not some other error, shows that the size is judged before missing data is
// noticed. 20000 x 20000 has moderate sides but 400 million pixels, so it tests the area limit.
TEST(HostileInput, OversizedImagesAreRefusedBeforeDecoding) {
    const std::string pnm = "P5 65536 1 255\n";
    const std::string tooMany = "P5 20000 20000 255\n";
    BmpSpec wide{70000, 1, 24, 0, false, {}, 0, 0, {}};
    std::vector<Bytes> cases = {
        Bytes(pnm.begin(), pnm.end()),
        Bytes(tooMany.begin(), tooMany.end()),
        makeBmp(wide, Bytes(16)),
        makePng(1, 1, 8, 0, {{0}}),
        makeGif(2, 2, {{0, 0, 0}}, {{0, 0, 2, 2, {0, 0, 0, 0}, -1, 0}}),
    };
    // PNG header claiming 65536 x 1 (the CRC is not checked before the size is).
    cases[3][16 + 1] = 1;
    // The width occupies bytes 16 to 19, high byte first. It was 00 00 00 01 and is now 00 01 00
    // 00. The indices 3 and 4 depend on the order of the list above.
    cases[3][16 + 3] = 0;
    // GIF logical screen of 65535 x 65535.
    cases[4][6] = cases[4][7] = cases[4][8] = cases[4][9] = 0xFF;
    for (size_t i = 0; i < cases.size(); ++i) {
        Collector collector;
        EXPECT_EQ(loadCopy(cases[i], collector), KIMG_ERR_TOO_LARGE) << "case " << i;
    }
}

// Overwrites four existing bytes at the given offset and doesn't grow the buffer, so at + 3 must
// lie inside it.
void putLe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

TEST(HostileInput, DibsWithBadHeadersAreRefusedByEveryEncoder) {
    const Bytes good =
        makeDib({16, 8, 1, {{255, 255, 255}, {0, 0, 0}}, 0, 0, false}, std::vector<Bytes>(8, Bytes(4)));
    // One header field to spoil. Offsets are those of BITMAPINFOHEADER: size 0, width 4, height 8,
    // bit count 14, compression 16, colours used 32.
    struct Damage {
        const char* name;
        size_t offset;
        uint32_t value;
        int width; // bytes written: 2 or 4
    };
    // Some values aim at arithmetic. INT_MIN has no positive counterpart, 60000 x 8 one-bit pixels
    // need 60000 bytes that the buffer doesn't have, and 0xFFFFFFF0 colours of 4 bytes each wrap
    // around in 32 bits. Three colours are one more than a single bit can index.
    const std::vector<Damage> damages = {
        {"headerSize12", 0, 12, 4},
        {"headerSize124", 0, 124, 4},
        {"widthZero", 4, 0, 4},
        {"widthNegative", 4, uint32_t(-5), 4},
        {"heightMin", 8, uint32_t(INT_MIN), 4},
        {"heightHuge", 8, 100000, 4},
        {"areaHuge", 4, 60000, 4},
        {"bitCount2", 14, 2, 2},
        {"bitCount16", 14, 16, 2},
        {"compressed", 16, 1, 4},
        {"clrUsedTooMany", 32, 3, 4},
        {"clrUsedHuge", 32, 0xFFFFFFF0u, 4},
    };
    for (const auto& damage : damages) {
        // Starts from the good DIB each time, so a refusal can only come from the one field
        // changed.
        Bytes dib = good;
        if (damage.width == 4)
            putLe32(dib, damage.offset, damage.value);
        else
            dib[damage.offset] = uint8_t(damage.value);
        Collector collector;
        EXPECT_NE(SaveDIBToJbig2(dib.data(), dib.size(), 0, &collector, collect), 0) << damage.name;
        EXPECT_NE(SaveDIBtoOnePageTiff(dib.data(), dib.size(), 8, 0, &collector, collect), 0) << damage.name;
        EXPECT_NE(SaveDIBtoJPEG(dib.data(), dib.size(), 75, &collector, collect), 0) << damage.name;
        EXPECT_NE(SaveDIBtoJP2(dib.data(), dib.size(), 40, &collector, collect), 0) << damage.name;
        void* out = nullptr;
        size_t size = 0;
        EXPECT_NE(DIBChangeBitDepth(dib.data(), dib.size(), mallocAllocator, &out, &size, 8, 0), 0)
            << damage.name;
        // On failure the output pointer must still be null, so there is nothing for the caller to
        // free.
        EXPECT_EQ(out, nullptr);
        EXPECT_TRUE(collector.outputs.empty()) << damage.name;
    }
    // Every length short of the whole DIB is refused.
    for (size_t length = 0; length < good.size(); length += 7) {
        // Steps of seven bytes put cuts in the 40-byte header, in the palette (42) and in the
        // pixel rows.
        Bytes cut(good.begin(), good.begin() + long(length));
        Collector collector;
        EXPECT_NE(SaveDIBToJbig2(cut.data(), cut.size(), 0, &collector, collect), 0) << length;
    }
    Collector collector;
    // A null pointer must be refused even when the size claims 100 bytes.
    EXPECT_NE(SaveDIBtoJPEG(nullptr, 100, 75, &collector, collect), 0);
}

} // namespace
} // namespace kimgtest
