/*
 * Turns the tags of the current TIFF directory into what an image XObject needs, and refuses pages
 * it cannot represent. One Info is passed by reference through the readers: geometry, compression
 * and samples come first, because the photometric step picks the colour space from the values they
 * stored. The colour description and the choice between copying and decoding follow, since they
 * depend on the colour space and the flags set with it. A reader that returns false ends the run
 * and the half-filled Info is dropped.
 */
#include "images/TiffPageInformation.h"

#include "base/TraceLog.h"

#include <vector>

namespace kestrel {

namespace {

using Info = TIFFPageInformation;

const char kName[] = ""; // memory input has no name in messages

// TIFFGetField leaves its target alone when a tag is absent, so a missing width or length keeps
// the 0 from the struct's initialiser and is refused like a stored 0.
bool ReadGeometry(TIFF* tiff, Info& info) {
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &info.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &info.length);
    if (info.width == 0) {
        TRACE_LOG("TIFFImageHandler::ReadTIFFPageInformation: No support for %s with zero width", kName);
        return false;
    }
    if (info.length == 0) {
        TRACE_LOG("TIFFImageHandler::ReadTIFFPageInformation: No support for %s with zero length", kName);
        return false;
    }
    if (TIFFIsTiled(tiff)) {
        TRACE_LOG("TIFFImageHandler::ReadTIFFPageInformation: No support for %s with tiles", kName);
        return false;
    }
    return true;
}

bool ReadCompression(TIFF* tiff, Info& info) {
    if (!TIFFGetField(tiff, TIFFTAG_COMPRESSION, &info.compression)) {
        TRACE_LOG("TIFFImageHandler::ReadTIFFPageInformation: No support for %s with no compression tag",
                  kName);
        return false;
    }
    // The codec must be present in libtiff even for a strip that may be copied undecoded, because
    // ReadTiffPageData can switch a copy back to decoding.
    if (!TIFFIsCODECConfigured(info.compression)) {
        TRACE_LOG(
            "TIFFImageHandler::ReadTIFFPageInformation: No support for %s with compression type %u:  not "
            "configured",
            kName, static_cast<unsigned>(info.compression));
        return false;
    }
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PREDICTOR, &info.predictor);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_FILLORDER, &info.fillOrder);
    return true;
}

// Leaves bitsPerSample at 1, 2, 4 or 8 and samplesPerPixel at 1 to 4. Later steps rely on this:
// ReadPalette, for instance, shifts by the bit depth to size its table, which therefore has at
// most 256 entries.
bool ReadSamples(TIFF* tiff, Info& info) {
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &info.bitsPerSample);
    if (info.bitsPerSample == 0) {
        TRACE_LOG("TIFFImageHandler::ReadTIFFPageInformation: Image %s has 0 bits per sample, assuming 1",
                  kName);
        info.bitsPerSample = 1;
    }
    const uint16_t bits = info.bitsPerSample;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8) {
        TRACE_LOG("TIFFImageHandler::ReadTIFFPageInformation: No support for %s with %u bits per sample",
                  kName, static_cast<unsigned>(bits));
        return false;
    }
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &info.samplesPerPixel);
    if (info.samplesPerPixel == 0) {
        TRACE_LOG("TIFFImageHandler::ReadTIFFPageInformation: Image %s has 0 samples per pixel, assuming 1",
                  kName);
        info.samplesPerPixel = 1;
    }
    if (info.samplesPerPixel > 4) {
        TRACE_LOG("TIFFImageHandler::ReadTIFFPageInformation: No support for %s with %u samples per pixel",
                  kName, static_cast<unsigned>(info.samplesPerPixel));
        return false;
    }
    uint16_t format = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    // A format of 0 or void says nothing about the samples, so both are taken as unsigned
    // integers; signed, floating-point and complex samples are refused.
    if (format != 0 && format != SAMPLEFORMAT_UINT && format != SAMPLEFORMAT_VOID) {
        TRACE_LOG("TIFFImageHandler::ReadTIFFPageInformation: No support for %s with sample format %u", kName,
                  static_cast<unsigned>(format));
        return false;
    }
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    // With one sample per pixel, separate planes and contiguous samples have the same layout, so
    // separate planes are refused just from two samples up. 0 counts as contiguous and passes.
    if (planar == 0) {
        TRACE_LOG(
            "TIFFImageHandler::ReadTIFFPageInformation, Image %s has planar configuration 0, assuming 1",
            kName);
    } else if (planar != PLANARCONFIG_CONTIG && info.samplesPerPixel > 1) {
        TRACE_LOG("TIFFImageHandler::ReadTIFFPageInformation, No support for %s with planar configuration %u",
                  kName, static_cast<unsigned>(planar));
        return false;
    }
    return true;
}

// Builds the table as red, green, blue byte triples in index order. outputSamples keeps its
// default of 1, as the page's samples stay indices into the table.
bool ReadPalette(TIFF* tiff, Info& info) {
    if (info.samplesPerPixel != 1) {
        TRACE_LOG(
            "TIFFImageHandler::ReadTIFFPageInformation, No support for palettized image %s with not one "
            "sample per pixel",
            kName);
        return false;
    }
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) {
        TRACE_LOG("TIFFImageHandler::ReadTIFFPageInformation, Palettized image %s has no color map", kName);
        return false;
    }
    const size_t entries = size_t(1) << info.bitsPerSample;
    // Maps hold 16-bit values; some writers put 8-bit values in them.
    bool sixteenBit = false;
    for (size_t i = 0; i < entries; ++i)
        sixteenBit = sixteenBit || red[i] >= 256 || green[i] >= 256 || blue[i] >= 256;
    // The scale is decided for the whole map: a single value of 256 or more makes all of it
    // 16-bit. With the shift of 8, 0xFF00 (65280) becomes 255; a map whose largest value is 255 is
    // stored unshifted.
    const int shift = sixteenBit ? 8 : 0;
    info.palette.reserve(entries * 3);
    for (size_t i = 0; i < entries; ++i) {
        info.palette.push_back(static_cast<uint8_t>(red[i] >> shift));
        info.palette.push_back(static_cast<uint8_t>(green[i] >> shift));
        info.palette.push_back(static_cast<uint8_t>(blue[i] >> shift));
    }
    info.colourSpace = Info::ColourSpace::Palette;
    return true;
}

// Three samples are plain RGB. With four, the ExtraSamples tag decides: one extra sample of a
// stated kind is dropped (3 written, 1 dropped), anything else makes the pixel CMYK.
bool ReadRgb(TIFF* tiff, Info& info) {
    info.colourSpace = Info::ColourSpace::RGB;
    info.outputSamples = 3;
    if (info.samplesPerPixel == 3)
        return true;
    if (info.samplesPerPixel != 4) {
        TRACE_LOG(
            "TIFFImageHandler::ReadTIFFPageInformation, No support for RGB image %s with %u samples per "
            "pixel",
            kName, static_cast<unsigned>(info.samplesPerPixel));
        return false;
    }
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    // libtiff reports a missing ExtraSamples tag as one unspecified extra sample.
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount == 1 && extra &&
        extra[0] != EXTRASAMPLE_UNSPECIFIED) {
        if (extra[0] != EXTRASAMPLE_ASSOCALPHA && extra[0] != EXTRASAMPLE_UNASSALPHA)
            TRACE_LOG("TIFFImageHandler::ReadTIFFPageInformation, RGB image %s has 4 samples per pixel, "
                      "assuming RGBA",
                      kName);
        info.droppedSamples = 1;
        return true;
    }
    TRACE_LOG(
        "TIFFImageHandler::ReadTIFFPageInformation, RGB image %s has 4 samples per pixel, assuming CMYK",
        kName);
    info.colourSpace = Info::ColourSpace::CMYK;
    info.outputSamples = 4;
    // switchDecode is still false here, because the MinIsWhite case that sets it does not lead to
    // this function, so the toggle makes it true.
    info.switchDecode = !info.switchDecode;
    return true;
}

bool ReadSeparated(TIFF* tiff, Info& info) {
    uint16_t inkSet = INKSET_CMYK;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inkSet);
    if (inkSet != INKSET_CMYK) {
        TRACE_LOG(
            "TIFFImageHandler::ReadTIFFPageInformation, No support for %s because its inkset is not CMYK",
            kName);
        return false;
    }
    // The count must be exactly 4: fewer inks are refused here, more than four samples already in
    // ReadSamples.
    if (info.samplesPerPixel != 4) {
        TRACE_LOG(
            "TIFFImageHandler::ReadTIFFPageInformation, No support for %s because it has %u samples per "
            "pixel",
            kName, static_cast<unsigned>(info.samplesPerPixel));
        return false;
    }
    info.colourSpace = Info::ColourSpace::CMYK;
    info.outputSamples = 4;
    return true;
}

bool ReadLab(Info& info) {
    if (info.samplesPerPixel != 3 || info.bitsPerSample != 8) {
        TRACE_LOG("TIFFImageHandler::ReadTIFFPageInformation, No support for %s with photometric "
                  "interpretation %u",
                  kName, static_cast<unsigned>(info.photometric));
        return false;
    }
    info.colourSpace = Info::ColourSpace::Lab;
    info.outputSamples = 3;
    if (info.photometric == PHOTOMETRIC_CIELAB) {
        // The flag keeps ChooseOutput from copying the strip, as the a and b bytes have to be made
        // unsigned first. The other two encodings leave it unset and may be copied.
        info.signedLab = true;
        info.labRange = {-127, 127, -127, 127};
    } else if (info.photometric == PHOTOMETRIC_ICCLAB) {
        info.labRange = {0, 255, 0, 255};
    } else {
        info.labRange = {-85, 85, -75, 124};
    }
    return true;
}

// Needs compression, bitsPerSample and samplesPerPixel already filled in. Cases that break instead
// of returning share the refusal message at the end.
bool ReadPhotometric(TIFF* tiff, Info& info) {
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &info.photometric)) {
        TRACE_LOG("TIFFImageHandler::ReadTIFFPageInformation: No support for %s with no photometric "
                  "interpretation tag",
                  kName);
        return false;
    }
    switch (info.photometric) {
    case PHOTOMETRIC_MINISWHITE:
        info.switchDecode = true;
        [[fallthrough]];
    case PHOTOMETRIC_MINISBLACK:
        info.colourSpace = Info::ColourSpace::Grey;
        if (info.samplesPerPixel == 2)
            info.droppedSamples = 1; // grey with alpha
        else if (info.samplesPerPixel != 1)
            break;
        info.outputSamples = 1;
        return true;
    case PHOTOMETRIC_RGB:
        return ReadRgb(tiff, info);
    case PHOTOMETRIC_PALETTE:
        return ReadPalette(tiff, info);
    case PHOTOMETRIC_SEPARATED:
        return ReadSeparated(tiff, info);
    case PHOTOMETRIC_YCBCR:
        info.colourSpace = Info::ColourSpace::RGB;
        info.outputSamples = 3;
        // The JPEG codec can convert to RGB itself. The colour mode is set on the tiff handle, not
        // in info, so the strips must later be decoded through this same handle.
        if (info.compression == COMPRESSION_JPEG)
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        else
            info.readAsRgba = true;
        return info.samplesPerPixel == 3;
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB:
        return ReadLab(info);
    case PHOTOMETRIC_LOGL:
    case PHOTOMETRIC_LOGLUV:
        TRACE_LOG("TIFFImageHandler::ReadTIFFPageInformation, No support for %s with photometric "
                  "interpretation LogL/LogLuv",
                  kName);
        return false;
    default:
        break;
    }
    TRACE_LOG(
        "TIFFImageHandler::ReadTIFFPageInformation, No support for %s with photometric interpretation %u",
        kName, static_cast<unsigned>(info.photometric));
    return false;
}

// Copies what it finds, because the memory libtiff hands out belongs to the handle. Nothing here
// is required: an absent tag leaves its field empty and the page is still accepted.
void ReadColourDescription(TIFF* tiff, Info& info) {
    uint32_t profileSize = 0;
    void* profile = nullptr;
    if (info.colourSpace != Info::ColourSpace::Lab &&
        TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &profileSize, &profile) && profile && profileSize > 0)
        info.iccProfile.assign(static_cast<const char*>(profile), profileSize);
    float* white = nullptr;
    // Turning chromaticity x, y into XYZ divides by y, so a white point with y of 0 or less is
    // ignored.
    if (TIFFGetField(tiff, TIFFTAG_WHITEPOINT, &white) && white && white[1] > 0)
        info.whitePoint = std::array<double, 2>{white[0], white[1]};
    float* primaries = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_PRIMARYCHROMATICITIES, &primaries) && primaries)
        info.primaries = std::array<double, 6>{primaries[0], primaries[1], primaries[2],
                                               primaries[3], primaries[4], primaries[5]};
}

// Compressed data the PDF filters read as they are: one strip of Group 4, LZW (new style) or Deflate
// with no predictor or horizontal differencing.
void ChooseOutput(TIFF* tiff, Info& info) {
    info.output = Info::Output::Flate;
    // A copied strip becomes the image stream unchanged, so several strips, or samples that must
    // be dropped or converted, force decoding. output and copiedFilter stay at Flate and None on
    // this path.
    if (TIFFNumberOfStrips(tiff) != 1 || info.droppedSamples || info.readAsRgba || info.signedLab)
        return;
    switch (info.compression) {
    case COMPRESSION_CCITTFAX4:
        if (info.bitsPerSample == 1 && info.samplesPerPixel == 1)
            info.copiedFilter = Info::CopiedFilter::CCITTFax;
        break;
    case COMPRESSION_LZW:
        if (info.predictor == PREDICTOR_NONE || info.predictor == PREDICTOR_HORIZONTAL)
            info.copiedFilter = Info::CopiedFilter::LZW;
        break;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        if (info.predictor == PREDICTOR_NONE || info.predictor == PREDICTOR_HORIZONTAL)
            info.copiedFilter = Info::CopiedFilter::Flate;
        break;
    default:
        break;
    }
    if (info.copiedFilter != Info::CopiedFilter::None)
        info.output = Info::Output::Copy;
}

} // namespace

// The condition stops at the first refusal, so a reader runs only after the ones it depends on
// have succeeded.
std::optional<TIFFPageInformation> ReadTIFFPageInformation(TIFF* tiff) {
    Info info;
    if (!ReadGeometry(tiff, info) || !ReadCompression(tiff, info) || !ReadSamples(tiff, info) ||
        !ReadPhotometric(tiff, info))
        return std::nullopt;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    // Orientation does not reach the result: the value serves this message alone, and one above 8
    // is no refusal.
    if (TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation) && orientation > 8)
        TRACE_LOG("TIFFImageHandler::ReadTIFFPageInformation, Image %s has orientation %u, assuming 0", kName,
                  static_cast<unsigned>(orientation));
    ReadColourDescription(tiff, info);
    ChooseOutput(tiff, info);
    return info;
}

} // namespace kestrel
