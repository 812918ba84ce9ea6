/*
 * Builds image files in memory for the tests. Pictures start as BGR rows, top first; the makers
 * take such rows, or raw scanlines already in the format's own layout, and return the finished
 * file as bytes. JPEG, GIF, WebP and TIFF pictures are coded by their libraries, while PNG and BMP
 * containers, the EXIF block and the extended WebP wrapper are laid out by hand with the small
 * byte-order helpers. The with... functions take a finished file and return a changed copy.
 * Library calls are checked with EXPECT, which records a failure in the running test but doesn't
 * stop the function.
 */
#include "Fixtures.h"

#include <gif_lib.h>
#include <tiffio.h>
#include <turbojpeg.h>
#include <webp/encode.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kimgtest {
namespace {

// Appends the most significant byte first, as PNG needs: the shift runs 24, 16, 8, 0, so 300
// becomes 00 00 01 2C.
void putBe32(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}
// Keeps only the low 16 bits of v. putLe32 relies on this when it passes the whole value for the
// low half and then v >> 16 for the high half.
void putLe16(Bytes& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void putLe32(Bytes& out, uint32_t v) {
    putLe16(out, v);
    putLe16(out, v >> 16);
}

// The length field counts the data alone, but the CRC covers the type and the data. That is why
// both are joined in body first, and the length is written outside it.
void appendChunk(Bytes& png, const std::string& type, const Bytes& data) {
    putBe32(png, uint32_t(data.size()));
    Bytes body(type.begin(), type.end());
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    putBe32(png, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

} // namespace

// Blue runs from 0 to 255 across the width and green down the height. Red is a checkerboard of
// 16-pixel squares, which gives the hard edges: at x = 16, y = 0 the sum is 1, so red is 200, and
// at x = 0 it is 40. std::max keeps a picture one pixel wide or high from dividing by zero.
std::vector<Bytes> gradientBgr(int width, int height) {
    std::vector<Bytes> rows(size_t(height), Bytes(size_t(width) * 3));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rows[size_t(y)][size_t(x) * 3];
            p[0] = uint8_t(x * 255 / std::max(1, width - 1));
            p[1] = uint8_t(y * 255 / std::max(1, height - 1));
            p[2] = uint8_t((x / 16 + y / 16) % 2 ? 200 : 40);
        }
    return rows;
}

// Works on a copy, so the caller's rows stay BGR and can serve as the reference for a comparison.
// Swapping is its own inverse: a second call restores the order.
std::vector<Bytes> bgrToRgbRows(const std::vector<Bytes>& bgrRows) {
    std::vector<Bytes> rows = bgrRows;
    for (auto& row : rows)
        for (size_t i = 0; i + 2 < row.size(); i += 3)
            std::swap(row[i], row[i + 2]);
    return rows;
}

// First packs the rows into one buffer in the layout the kind needs, then picks the matching
// TurboJPEG format and subsampling, and compresses once. Each row must hold width * 3 bytes: the
// colour kinds append it whole, so a longer or shorter row would shift the rows after it against
// pitch.
Bytes makeJpeg(const std::vector<Bytes>& bgrRows, int width, int height, JpegKind kind, int quality) {
    Bytes pixels;
    int format = TJPF_BGR, subsampling = TJSAMP_420, flags = 0;
    for (const auto& row : bgrRows) {
        if (kind == JpegKind::grey) {
            // Grey takes the green channel as it is, without weighting the three colours.
            for (int x = 0; x < width; ++x)
                pixels.push_back(row[size_t(x) * 3 + 1]);
        } else if (kind == JpegKind::cmyk) {
            // These stored values are inverted, 255 meaning no ink. Red, green and blue therefore
            // serve directly as cyan, magenta and yellow, and the constant 255 leaves black
            // unused.
            for (int x = 0; x < width; ++x) // stored values as an Adobe CMYK file holds them
                for (uint8_t v :
                     {row[size_t(x) * 3 + 2], row[size_t(x) * 3 + 1], row[size_t(x) * 3], uint8_t(255)})
                    pixels.push_back(v);
        } else {
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
    }
    if (kind == JpegKind::grey) {
        format = TJPF_GRAY;
        subsampling = TJSAMP_GRAY;
    } else if (kind == JpegKind::cmyk) {
        format = TJPF_CMYK;
        subsampling = TJSAMP_444;
    } else if (kind == JpegKind::progressive) {
        flags = TJFLAG_PROGRESSIVE;
    }
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Bytes per row of the packed buffer: for a width of 45 this is 45 for grey, 135 for BGR and
    // 180 for CMYK.
    const int pitch = width * tjPixelSize[format];
    if (kind == JpegKind::restarts) // TurboJPEG's own switch for the restart interval, in MCU rows
        setenv("TJ_RESTART", "1", 1);
    EXPECT_EQ(tjCompress2(handle, pixels.data(), width, pitch, height, format, &out, &size, subsampling,
                          quality, flags),
              0);
    // The environment belongs to the whole process, so the variable must go before another JPEG is
    // compressed, or that one would get restart markers too.
    unsetenv("TJ_RESTART");
    // With out passed in as null, TurboJPEG allocates the buffer itself. The bytes are copied
    // before tjFree releases it.
    Bytes jpeg(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    return jpeg;
}

// The header is read first because its width and height determine the size of the output buffer.
// All three reference parameters are results; the values passed in are not used.
Bytes decodeJpegBgr(const Bytes& jpeg, int& width, int& height, int& subsampling) {
    tjhandle handle = tjInitDecompress();
    int colourspace = 0;
    EXPECT_EQ(
        tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colourspace),
        0);
    Bytes out(size_t(width) * size_t(height) * 3);
    EXPECT_EQ(
        tjDecompress2(handle, jpeg.data(), jpeg.size(), out.data(), width, width * 3, height, TJPF_BGR, 0),
        0);
    tjDestroy(handle);
    return out;
}

Bytes withJfifDensity(Bytes jpeg, int units, int x, int y) {
    // The fixed offsets hold only if the JFIF segment follows SOI directly (FF D8 FF E0): marker
    // at 2, length at 4, "JFIF" and its zero at 6, version at 11, units at 13, then the two
    // densities with the high byte first. A JPEG that begins with another segment is returned
    // unchanged.
    if (jpeg.size() > 20 && jpeg[3] == 0xE0) {
        jpeg[13] = uint8_t(units);
        jpeg[14] = uint8_t(x >> 8);
        jpeg[15] = uint8_t(x);
        jpeg[16] = uint8_t(y >> 8);
        jpeg[17] = uint8_t(y);
    }
    return jpeg;
}

Bytes exifBlock(int orientation) {
    // A little-endian TIFF structure with IFD0: Orientation, XResolution, YResolution, ResolutionUnit.
    Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const uint16_t entries = 4;
    putLe16(tiff, entries);
    // Where the two resolution fractions begin, counted from the start of the TIFF structure: 8
    // header bytes, 2 for the entry count, 4 * 12 for the entries and 4 for the next-IFD offset
    // make 62. Adding an entry means raising entries, or the offsets point into the directory.
    const uint32_t rationalAt = 8 + 2 + entries * 12 + 4;
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        putLe16(tiff, tag);
        putLe16(tiff, type);
        putLe32(tiff, count);
        putLe32(tiff, value);
    };
    // Entries must stay in ascending tag order. Type 3 is a 16-bit value held in the entry itself,
    // and little-endian order puts it in the first two bytes of the value field. Type 5 is a
    // fraction too large for the field, so the entry holds its offset instead: 62 for X and 70 for
    // Y.
    entry(0x0112, 3, 1, uint32_t(orientation));
    entry(0x011A, 5, 1, rationalAt);
    entry(0x011B, 5, 1, rationalAt + 8);
    entry(0x0128, 3, 1, 2);
    // No further IFD follows. The two fractions, each 200 / 1, come directly after this field,
    // where rationalAt expects them.
    putLe32(tiff, 0);
    for (int i = 0; i < 2; ++i) {
        putLe32(tiff, 200);
        putLe32(tiff, 1);
    }
    return tiff;
}

Bytes withExif(const Bytes& jpeg, int orientation) {
    const Bytes tiff = exifBlock(orientation);
    Bytes segment = {0xFF, 0xE1};
    // The segment length counts its own two bytes, the six of the EXIF signature and the TIFF
    // data, but not the marker: 2 + 6 + 78 = 86.
    const size_t length = 2 + 6 + tiff.size();
    segment.push_back(uint8_t(length >> 8));
    segment.push_back(uint8_t(length));
    // The explicit length 6 keeps the two zero bytes, at which a plain string literal would end.
    for (char c : std::string("Exif\0\0", 6))
        segment.push_back(uint8_t(c));
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    // After SOI and the JFIF segment (density units 0, so the resolution comes from EXIF).
    Bytes out = withJfifDensity(jpeg, 0, 1, 1);
    // The first segment starts after the 2 bytes of SOI. Its length field at offset 4 does not
    // count the 2 marker bytes, so the segment ends at 4 + length; a JFIF segment of length 16
    // ends at 20.
    const size_t jfifEnd = 4 + size_t(out[4] << 8 | out[5]);
    out.insert(out.begin() + long(jfifEnd), segment.begin(), segment.end());
    return out;
}

PngChunk physChunk(uint32_t xPerMetre, uint32_t yPerMetre) {
    Bytes data;
    putBe32(data, xPerMetre);
    putBe32(data, yPerMetre);
    // Unit 1 means pixels per metre; 0 would give only an aspect ratio.
    data.push_back(1);
    return {"pHYs", data};
}

// Rows must already be in PNG layout for the given depth and colour type: RGB order, and bits
// packed for depths below 8. Neither their length nor their number is compared with width and
// height, so a caller can also build a file whose header and data disagree.
Bytes makePng(int width, int height, int bitDepth, int colourType, const std::vector<Bytes>& rows,
              const std::vector<PngChunk>& chunks) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    putBe32(header, uint32_t(width));
    putBe32(header, uint32_t(height));
    // After depth and colour type come compression 0, filter method 0 and interlace 0, meaning no
    // interlacing.
    for (uint8_t b : {uint8_t(bitDepth), uint8_t(colourType), uint8_t(0), uint8_t(0), uint8_t(0)})
        header.push_back(b);
    appendChunk(png, "IHDR", header);
    for (const auto& chunk : chunks)
        appendChunk(png, chunk.type, chunk.data);
    Bytes raw;
    for (const auto& row : rows) {
        raw.push_back(0);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    // size goes in as the capacity of the buffer and comes back as the bytes written. The resize
    // below drops the unused rest, which would otherwise end up in IDAT.
    uLongf size = compressBound(uLong(raw.size()));
    Bytes compressed(size);
    EXPECT_EQ(compress(compressed.data(), &size, raw.data(), uLong(raw.size())), Z_OK);
    compressed.resize(size);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    return png;
}

Bytes makeBmp(const BmpSpec& spec, const Bytes& pixelData) {
    const size_t maskBytes = spec.masks.size() * 4;
    // The pixels follow the 14-byte file header, the 40-byte info header, the masks and the
    // palette, each mask or colour taking 4 bytes. Two colours and no masks give 14 + 40 + 0 + 8 =
    // 62. The order in which the parts are appended below must match this sum.
    const size_t offset = 14 + 40 + maskBytes + spec.palette.size() * 4;
    Bytes bmp = {'B', 'M'};
    putLe32(bmp, uint32_t(offset + pixelData.size()));
    putLe32(bmp, 0);
    putLe32(bmp, uint32_t(offset));
    putLe32(bmp, 40);
    putLe32(bmp, uint32_t(spec.width));
    // A negative height marks rows stored top first. The conversion to unsigned keeps the two's
    // complement bits, so -31 is written as 0xFFFFFFE1.
    putLe32(bmp, uint32_t(spec.topDown ? -spec.height : spec.height));
    putLe16(bmp, 1);
    putLe16(bmp, uint32_t(spec.bitCount));
    putLe32(bmp, spec.compression);
    putLe32(bmp, uint32_t(pixelData.size()));
    putLe32(bmp, spec.xPerMetre);
    putLe32(bmp, spec.yPerMetre);
    putLe32(bmp, uint32_t(spec.palette.size()));
    putLe32(bmp, 0);
    for (uint32_t mask : spec.masks)
        putLe32(bmp, mask);
    for (const auto& c : spec.palette)
        for (uint8_t v : {c.blue, c.green, c.red, uint8_t(0)})
            bmp.push_back(v);
    bmp.insert(bmp.end(), pixelData.begin(), pixelData.end());
    return bmp;
}

Bytes bmpPixels(const BmpSpec& spec, const std::vector<Bytes>& rowsTopFirst) {
    const size_t stride = dibStride(spec.width, spec.bitCount);
    // Zero filling supplies the padding at the end of each row, and the rest of any row shorter
    // than the stride.
    Bytes data(stride * size_t(spec.height), 0);
    for (int y = 0; y < spec.height; ++y) {
        // Bottom-up storage puts the top row last: with a height of 31, row 0 lands in stored row
        // 30. The height in the spec stays positive in both cases.
        const int stored = spec.topDown ? y : spec.height - 1 - y;
        const Bytes& row = rowsTopFirst[size_t(y)];
        std::copy(row.begin(), row.begin() + long(std::min(row.size(), stride)),
                  data.begin() + long(size_t(stored) * stride));
    }
    return data;
}

namespace {

// Receives giflib's output. UserData is the Bytes pointer that makeGif passed to EGifOpen, and
// returning count tells giflib that everything was written.
int writeGifBytes(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

} // namespace

Bytes makeGif(int screenWidth, int screenHeight, const std::vector<Colour>& palette,
              const std::vector<GifFrame>& frames) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writeGifBytes, &error);
    EXPECT_NE(gif, nullptr);
    // A GIF colour table holds a power of two entries, at least 2. The palette is rounded up and
    // the spare entries stay black: 3 colours give a table of 4.
    int size = 2;
    while (size < int(palette.size()))
        size *= 2;
    std::vector<GifColorType> colours(size_t(size), GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i)
        colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    // Selects GIF89a, which has the graphic control extension used below. It must come before the
    // screen descriptor, because that call writes the signature.
    EGifSetGifVersion(gif, true);
    EXPECT_EQ(EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map), GIF_OK);
    for (const auto& frame : frames) {
        // A control extension applies to the image that follows it, so it is written before each
        // image descriptor. The braces zero the delay, and a transparent index of -1 means none.
        GraphicsControlBlock control{};
        control.DisposalMode = frame.disposal;
        control.TransparentColor = frame.transparent;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension), GIF_OK);
        EXPECT_EQ(EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false, nullptr),
                  GIF_OK);
        for (int y = 0; y < frame.height; ++y) {
            // A copy of one row, since EGifPutLine takes a pointer it may write through. In a
            // frame 3 wide, row 1 is indices 3 to 5, so indices must hold width * height entries.
            std::vector<GifPixelType> line(frame.indices.begin() + long(y * frame.width),
                                           frame.indices.begin() + long((y + 1) * frame.width));
            EXPECT_EQ(EGifPutLine(gif, line.data(), frame.width), GIF_OK);
        }
    }
    // Closing writes the GIF trailer into out, so the file is complete only after this call.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

Bytes makeWebp(const std::vector<Bytes>& bgrRows, int width, int height, bool lossless, int alpha) {
    Bytes bgra;
    for (const auto& row : bgrRows)
        for (int x = 0; x < width; ++x) {
            // The encoder gets four bytes per pixel, so the same alpha value is placed after each
            // blue, green, red triple.
            bgra.insert(bgra.end(), row.begin() + x * 3, row.begin() + x * 3 + 3);
            bgra.push_back(uint8_t(alpha));
        }
    uint8_t* out = nullptr;
    const size_t size = lossless ? WebPEncodeLosslessBGRA(bgra.data(), width, height, width * 4, &out)
                                 : WebPEncodeBGRA(bgra.data(), width, height, width * 4, 90, &out);
    Bytes webp(out, out + size);
    WebPFree(out);
    return webp;
}

Bytes withWebpExif(const Bytes& webp, const Bytes& exif, int width, int height) {
    auto chunk = [](Bytes& to, const char* fourcc, const Bytes& data) {
        to.insert(to.end(), fourcc, fourcc + 4);
        putLe32(to, uint32_t(data.size()));
        to.insert(to.end(), data.begin(), data.end());
        // Chunks are aligned to even offsets. The padding byte is not counted in the size field
        // written above.
        if (data.size() % 2)
            to.push_back(0);
    };
    Bytes extended = {0x08, 0, 0, 0}; // the EXIF flag
    // The canvas sides are stored less one, in 24 bits with the low byte first: a width of 45
    // becomes 44, 0, 0.
    for (int side : {width - 1, height - 1})
        for (int shift : {0, 8, 16})
            extended.push_back(uint8_t(side >> shift));
    Bytes body = {'W', 'E', 'B', 'P'};
    chunk(body, "VP8X", extended);
    // Skips the 12 bytes of the old container: "RIFF", its size and "WEBP", which are written anew
    // around the larger body.
    body.insert(body.end(), webp.begin() + 12, webp.end()); // the coded picture's chunk as it is
    chunk(body, "EXIF", exif);
    Bytes out = {'R', 'I', 'F', 'F'};
    // The RIFF size counts from "WEBP" onwards, not the 8 bytes before it.
    putLe32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Writes the pages through libtiff into a temporary file, reads that back and deletes it. Each
// page needs at least height rows, each a full scanline in the page's own layout. The file name is
// the same for each call.
Bytes makeTiff(const std::vector<TiffPage>& pages) {
    const std::string path = tempPath("fixture.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(tiff, nullptr);
    for (const auto& page : pages) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(page.width));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(page.height));
        // Bits and samples per pixel come before the colour map and the extra samples, because
        // libtiff uses them to size the one and check the other.
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, page.bitsPerSample);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, page.samplesPerPixel);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, page.photometric);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, page.compression);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
        if (page.photometric == PHOTOMETRIC_SEPARATED)
            TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
        if (!page.colourMap.empty()) {
            // The map is three tables in a row: 768 values for 8 bits give n = 256, with red at 0,
            // green at 256 and blue at 512.
            const size_t n = page.colourMap.size() / 3;
            TIFFSetField(tiff, TIFFTAG_COLORMAP, page.colourMap.data(), page.colourMap.data() + n,
                         page.colourMap.data() + 2 * n);
        }
        if (page.orientation != 1)
            TIFFSetField(tiff, TIFFTAG_ORIENTATION, page.orientation);
        if (page.subfileType)
            TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, page.subfileType);
        if (page.extraSample)
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &page.extraSample);
        if (page.xResolution > 0) {
            TIFFSetField(tiff, TIFFTAG_XRESOLUTION, page.xResolution);
            TIFFSetField(tiff, TIFFTAG_YRESOLUTION, page.yResolution);
            TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, page.resolutionUnit);
        }
        for (int y = 0; y < page.height; ++y) {
            // TIFFWriteScanline takes a writable buffer, so it gets a copy and the page's rows
            // stay as they were.
            Bytes row = page.rows[size_t(y)];
            EXPECT_EQ(TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0), 1);
        }
        // Ends this page and starts an empty directory, so the next page sets its tags from
        // scratch.
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    Bytes bytes = readFile(path);
    std::remove(path.c_str());
    return bytes;
}

} // namespace kimgtest
