// ICC profiles travel from the files through the DIB into every encoding that can carry them.
#include "Fixtures.h"

#include "core/IccProfile.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

namespace kimgtest {
namespace {

// A real RGB profile (icc-profiles-free) and a press CMYK one (ghostscript).
Bytes rgbProfile() {
    return readFile("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
}

Bytes withJpegProfile(const Bytes& jpeg, const Bytes& profile) {
    const std::vector<uint8_t> segments =
        kimg::jpegIccSegments(kimg::ByteSpan{profile.data(), profile.size()});
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), segments.begin(), segments.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

PngChunk iccpChunk(const Bytes& profile) {
    uLongf size = compressBound(uLong(profile.size()));
    Bytes deflated(size);
    EXPECT_EQ(compress(deflated.data(), &size, profile.data(), uLong(profile.size())), Z_OK);
    deflated.resize(size);
    Bytes data = {'A', 'd', 'o', 'b', 'e', 0, 0};
    data.insert(data.end(), deflated.begin(), deflated.end());
    return {"iCCP", data};
}

Bytes tiffProfile(const Bytes& tiff) {
    const std::string path = tempPath("profile.tif");
    writeFile(path, tiff);
    TIFF* file = TIFFOpen(path.c_str(), "r");
    uint32_t size = 0;
    void* data = nullptr;
    Bytes profile;
    if (file && TIFFGetField(file, TIFFTAG_ICCPROFILE, &size, &data) && data)
        profile.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    if (file)
        TIFFClose(file);
    std::remove(path.c_str());
    return profile;
}

Bytes encoded(int (*encoder)(const unsigned char*, size_t, int, void*, KimgWriteCallback), const Bytes& dib,
              int argument) {
    Collector collector;
    EXPECT_EQ(encoder(dib.data(), dib.size(), argument, &collector, collect), 0);
    return collector.outputs.empty() ? Bytes{} : collector.outputs[0];
}

int saveTiff(const unsigned char* dib, size_t size, int selector, void* user, KimgWriteCallback writer) {
    return SaveDIBtoOnePageTiff(dib, size, selector, 0, user, writer);
}

TEST(Profiles, DecodersPutTheProfileInTheDib) {
    const Bytes profile = rgbProfile();
    ASSERT_EQ(profile.size(), 580u);
    const auto picture = gradientBgr(24, 16);
    const Bytes jpeg = withJpegProfile(makeJpeg(picture, 24, 16, JpegKind::baseline), profile);
    const Bytes png = makePng(24, 16, 8, 2, bgrToRgbRows(picture), {iccpChunk(profile)});
    for (const Bytes& file : {jpeg, png}) {
        int code = 0;
        const auto dibs = loadAll(file, &code);
        ASSERT_EQ(dibs.size(), 1u);
        EXPECT_EQ(dibs[0].profile, profile);
        EXPECT_EQ(dibs[0].width, 24);
    }
    // A grey picture keeps no RGB profile; a file without one gets a 40-byte header.
    const Bytes grey = withJpegProfile(makeJpeg(picture, 24, 16, JpegKind::grey), profile);
    EXPECT_TRUE(loadAll(grey)[0].profile.empty());
    EXPECT_TRUE(loadAll(makeJpeg(picture, 24, 16, JpegKind::baseline))[0].profile.empty());
}

TEST(Profiles, EncodersCarryTheProfileOfTheDib) {
    const Bytes profile = rgbProfile();
    const auto picture = gradientBgr(24, 16);
    const Bytes png = makePng(24, 16, 8, 2, bgrToRgbRows(picture), {iccpChunk(profile)});
    Collector decoded;
    ASSERT_EQ(loadMultiImageFromMem(png.data(), png.size(), &decoded, nullptr, collect, nullptr, nullptr), 0);
    const Bytes dib = decoded.outputs.at(0);
    // JPEG: APP2 segments the decoder reads back.
    EXPECT_EQ(loadAll(encoded(SaveDIBtoJPEG, dib, 90))[0].profile, profile);
    // TIFF: the ICC profile tag, for LZW and Deflate.
    EXPECT_EQ(tiffProfile(encoded(saveTiff, dib, 9)), profile);
    EXPECT_EQ(tiffProfile(encoded(saveTiff, dib, 10)), profile);
    // JPEG 2000: a colour box of method 2, which OpenJPEG hands back.
    const Bytes jp2 = encoded(SaveDIBtoJP2, dib, 100);
    EXPECT_EQ(loadAll(jp2)[0].profile, profile);
    const auto fromJp2 = loadAll(jp2)[0];
    EXPECT_EQ(fromJp2.width, 24);
    EXPECT_EQ(fromJp2.pixel(5, 5).red, readDib(dib).pixel(5, 5).red) << "lossless at quality 100";
}

TEST(Profiles, JpegHeadersHandTheProfileOver) {
    const Bytes profile = rgbProfile();
    const Bytes jpeg = withJpegProfile(makeJpeg(gradientBgr(24, 16), 24, 16, JpegKind::baseline), profile);
    auto profileOf = [](const Bytes& file) {
        KimgJpegHeaders headers{};
        void* buffer = nullptr;
        size_t size = 0;
        EXPECT_EQ(GetJPEGHeaders(file.data(), file.size(), &headers, mallocAllocator, &buffer, &size),
                  KIMG_OK);
        const Bytes bytes(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
        std::free(buffer);
        return bytes;
    };
    EXPECT_EQ(profileOf(jpeg), profile);
    // A profile said to have a second chunk that never comes is none.
    Bytes unfinished = jpeg;
    ASSERT_EQ(std::string(unfinished.begin() + 6, unfinished.begin() + 17), "ICC_PROFILE");
    unfinished[19] = 2; // the chunk count, after "ICC_PROFILE\0" and the chunk's number
    EXPECT_TRUE(profileOf(unfinished).empty());
    EXPECT_TRUE(profileOf(makeJpeg(gradientBgr(24, 16), 24, 16, JpegKind::baseline)).empty());
}

} // namespace
} // namespace kimgtest
