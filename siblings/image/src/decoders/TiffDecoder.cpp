#include "core/CmykProfileConversion.h"
#include "core/Error.h"
#include "core/IccProfile.h"
#include "core/ImageLimits.h"
#include "core/Orientation.h"
#include "core/TiffMemory.h"
#include "decoders/Decoders.h"
#include "decoders/ImageSink.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace kimg {
namespace {

constexpr int kMaxPages = 10000;

struct PageLayout {
    uint32_t width = 0, height = 0;
    uint16_t bitsPerSample = 1, samplesPerPixel = 1, photometric = PHOTOMETRIC_MINISWHITE,
             planar = PLANARCONFIG_CONTIG;
    bool tiled = false;

    // Layouts read scanline by scanline at their own depth; everything else goes through RGBA.
    bool isBilevel() const {
        return bitsPerSample == 1 && samplesPerPixel == 1 && isGreyPhotometric() && !tiled;
    }
    bool isGrey8() const {
        return bitsPerSample == 8 && samplesPerPixel == 1 && isGreyPhotometric() && !tiled;
    }
    bool isPalette() const {
        return (bitsPerSample == 4 || bitsPerSample == 8) && samplesPerPixel == 1 &&
               photometric == PHOTOMETRIC_PALETTE && !tiled;
    }
    bool isCmyk8() const {
        return bitsPerSample == 8 && samplesPerPixel == 4 && photometric == PHOTOMETRIC_SEPARATED && !tiled;
    }
    bool isGreyPhotometric() const {
        return photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
    }
};

PageLayout layoutOf(TIFF* tiff) {
    PageLayout layout;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &layout.planar);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric))
        layout.photometric = layout.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
    layout.tiled = TIFFIsTiled(tiff) != 0;
    if (layout.planar != PLANARCONFIG_CONTIG)
        layout.tiled = true; // separate planes go through the RGBA reader too
    return layout;
}

void setResolution(TIFF* tiff, Bitmap& bitmap) {
    float x = 0, y = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (!TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) || !TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y))
        return;
    if (unit == RESUNIT_CENTIMETER)
        bitmap.setResolutionDpi(x * 2.54, y * 2.54);
    else if (unit == RESUNIT_INCH)
        bitmap.setResolutionDpi(x, y);
}

void readScanlines(TIFF* tiff, Bitmap& bitmap, bool invert) {
    std::vector<uint8_t> line(size_t(TIFFScanlineSize(tiff)) + 1);
    require(line.size() > 1, Status::corrupt);
    const size_t usable = std::min(line.size() - 1, bitmap.stride());
    for (int y = 0; y < bitmap.height(); ++y) {
        require(TIFFReadScanline(tiff, line.data(), uint32_t(y), 0) == 1, Status::corrupt);
        uint8_t* row = bitmap.row(y);
        for (size_t i = 0; i < usable; ++i)
            row[i] = invert ? uint8_t(~line[i]) : line[i];
    }
}

Bitmap readPalette(TIFF* tiff, const PageLayout& layout) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    require(TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) == 1, Status::corrupt);
    const int entries = 1 << layout.bitsPerSample;
    Bitmap bitmap(int(layout.width), int(layout.height), layout.bitsPerSample, entries);
    // Old writers stored 8-bit colour maps; real 16-bit maps have some value above 255.
    bool sixteenBit = false;
    for (int i = 0; i < entries; ++i)
        sixteenBit = sixteenBit || red[i] > 255 || green[i] > 255 || blue[i] > 255;
    const int shift = sixteenBit ? 8 : 0;
    for (int i = 0; i < entries; ++i)
        bitmap.setPaletteEntry(
            i, {uint8_t(red[i] >> shift), uint8_t(green[i] >> shift), uint8_t(blue[i] >> shift)});
    readScanlines(tiff, bitmap, false);
    return bitmap;
}

// libtiff's RGBA reader gives colour pictures with alpha premultiplied, whether the file's alpha is
// associated (stored so) or not (multiplied on the way); grey pictures with alpha come as stored.
bool rgbaIsPremultiplied(TIFF* tiff, const PageLayout& layout) {
    uint16_t count = 0;
    uint16_t* types = nullptr;
    const bool associated = TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &types) && count >= 1 && types &&
                            types[0] == EXTRASAMPLE_ASSOCALPHA;
    return associated || !layout.isGreyPhotometric();
}

void compositeOnWhite(const uint32_t* rgba, int width, bool premultiplied, uint8_t* bgr) {
    for (int x = 0; x < width; ++x, bgr += 3) {
        const uint32_t p = rgba[x];
        const uint32_t alpha = TIFFGetA(p), cover = 255 - alpha;
        auto onWhite = [&](uint32_t colour) {
            return uint8_t(premultiplied ? std::min<uint32_t>(255, colour + cover)
                                         : (colour * alpha + 255 * cover + 127) / 255);
        };
        bgr[0] = onWhite(TIFFGetB(p));
        bgr[1] = onWhite(TIFFGetG(p));
        bgr[2] = onWhite(TIFFGetR(p));
    }
}

struct RgbaImageEnd {
    TIFFRGBAImage* image;
    ~RgbaImageEnd() { TIFFRGBAImageEnd(image); }
};

// Every other layout through libtiff's RGBA reader, a band of rows at a time so that the 32-bit
// raster stays small. libtiff reports a damaged strip as an error, not a warning: the page is then
// refused rather than delivered with a blank band.
Bitmap readRgba(TIFF* tiff, const PageLayout& layout) {
    constexpr uint32_t kBandRows = 64;
    const int width = int(layout.width), height = int(layout.height);
    char message[1024] = {};
    TIFFRGBAImage image;
    require(TIFFRGBAImageOK(tiff, message) == 1 && TIFFRGBAImageBegin(&image, tiff, 1, message) == 1,
            Status::unsupported);
    const RgbaImageEnd end{&image};
    image.req_orientation = image.orientation; // rows as stored: readPage turns every layout alike
    Bitmap bitmap = Bitmap::rgb(width, height);
    const bool premultiplied = rgbaIsPremultiplied(tiff, layout);
    std::vector<uint32_t> band(size_t(width) * kBandRows);
    for (uint32_t top = 0; top < layout.height; top += kBandRows) {
        const uint32_t rows = std::min(kBandRows, layout.height - top);
        image.row_offset = int(top);
        image.col_offset = 0;
        require(TIFFRGBAImageGet(&image, band.data(), layout.width, rows) == 1, Status::corrupt);
        for (uint32_t r = 0; r < rows; ++r)
            compositeOnWhite(band.data() + size_t(r) * size_t(width), width, premultiplied,
                             bitmap.row(int(top + r)));
    }
    return bitmap;
}

ByteSpan profileOf(TIFF* tiff) {
    uint32_t size = 0;
    void* profile = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &profile) || !profile)
        return {};
    return ByteSpan{static_cast<const uint8_t*>(profile), size};
}

// CMYK inks shown through the file's own CMYK profile, as a colour-managed reader shows them; libtiff's
// RGBA reader only subtracts the inks. Empty when the file has no CMYK profile LittleCMS takes.
std::optional<Bitmap> readCmykThroughProfile(TIFF* tiff, const PageLayout& layout) {
    uint16_t inkSet = INKSET_CMYK;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inkSet);
    if (!layout.isCmyk8() || inkSet != INKSET_CMYK)
        return std::nullopt;
    const CmykProfileConversion managed(profileOf(tiff), CmykProfileConversion::Samples::inks);
    if (!managed.usable())
        return std::nullopt;
    Bitmap bitmap = Bitmap::rgb(int(layout.width), int(layout.height));
    std::vector<uint8_t> line(std::max<size_t>(size_t(TIFFScanlineSize(tiff)), size_t(layout.width) * 4));
    for (int y = 0; y < bitmap.height(); ++y) {
        require(TIFFReadScanline(tiff, line.data(), uint32_t(y), 0) == 1, Status::corrupt);
        managed.convertRow(line.data(), bitmap.row(y), bitmap.width());
    }
    return bitmap;
}

Bitmap readPage(TIFF* tiff) {
    const PageLayout layout = layoutOf(tiff);
    checkImageSize(layout.width, layout.height);
    Bitmap bitmap = [&] {
        if (layout.isBilevel()) {
            Bitmap bilevel = Bitmap::bilevel(int(layout.width), int(layout.height),
                                             layout.photometric == PHOTOMETRIC_MINISWHITE);
            readScanlines(tiff, bilevel, false);
            return bilevel;
        }
        if (layout.isGrey8()) {
            Bitmap grey = Bitmap::grey(int(layout.width), int(layout.height));
            readScanlines(tiff, grey, layout.photometric == PHOTOMETRIC_MINISWHITE);
            return grey;
        }
        if (layout.isPalette())
            return readPalette(tiff, layout);
        if (std::optional<Bitmap> managed = readCmykThroughProfile(tiff, layout))
            return std::move(*managed);
        return readRgba(tiff, layout);
    }();
    setResolution(tiff, bitmap);
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    bitmap = turnedUpright(std::move(bitmap), orientation);
    // The profile goes with the picture where it describes the colours delivered: grey rows as grey,
    // palettes and the RGB reader's output as RGB; a CMYK profile has been applied.
    if (!layout.isBilevel())
        bitmap.embedProfile(profileFor(profileOf(tiff), layout.isGrey8() ? 1 : 3));
    return bitmap;
}

// The directories that are pages: thumbnails and other reduced-resolution copies of a page, and the
// transparency masks of a page, are not. A file made of nothing else gives all its directories.
std::vector<tdir_t> pageDirectories(TIFF* tiff, int directories) {
    std::vector<tdir_t> pages;
    for (int directory = 0; directory < directories; ++directory) {
        require(TIFFSetDirectory(tiff, tdir_t(directory)) == 1, Status::corrupt);
        uint32_t subfileType = 0;
        TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &subfileType);
        if ((subfileType & (FILETYPE_REDUCEDIMAGE | FILETYPE_MASK)) == 0)
            pages.push_back(tdir_t(directory));
    }
    if (pages.empty())
        for (int directory = 0; directory < directories; ++directory)
            pages.push_back(tdir_t(directory));
    return pages;
}

void decodePages(TIFF* tiff, ImageSink& sink) {
    const int directories = int(TIFFNumberOfDirectories(tiff));
    require(directories >= 1 && directories <= kMaxPages, Status::corrupt);
    const std::vector<tdir_t> pages = pageDirectories(tiff, directories);
    sink.imageCount(int(pages.size()));
    for (size_t page = 0; page < pages.size() && sink.wantsMore(); ++page) {
        require(TIFFSetDirectory(tiff, pages[page]) == 1, Status::corrupt);
        sink.image(readPage(tiff));
    }
}

} // namespace

void decodeTiff(ByteSpan bytes, ImageSink& sink) {
    TiffMemory memory;
    memory.input = bytes;
    TiffHandle tiff = openTiffMemory(memory, "rm");
    if (!tiff)
        fail(Status::corrupt, memory.error);
    try {
        decodePages(tiff.get(), sink);
    } catch (const Error& error) {
        // libtiff's own words say best what is wrong with the file.
        if (error.status() == Status::callback || !error.reason().empty() || memory.error.empty())
            throw;
        fail(error.status(), memory.error);
    }
}

} // namespace kimg
