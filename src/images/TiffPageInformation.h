#pragma once

#include <tiffio.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

// How the first page of a TIFF becomes an image XObject: its PDF colour space and whether its compressed
// strip can be copied as it is.
struct TIFFPageInformation {
    enum class ColourSpace { Grey, RGB, CMYK, Lab, Palette };
    enum class Output { Copy, Flate };
    enum class CopiedFilter { None, CCITTFax, LZW, Flate };

    uint32_t width = 0;
    uint32_t length = 0;
    uint16_t bitsPerSample = 1;
    uint16_t samplesPerPixel = 1;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t fillOrder = FILLORDER_MSB2LSB;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t predictor = PREDICTOR_NONE;
    ColourSpace colourSpace = ColourSpace::Grey;
    // Samples per pixel written to the PDF (alpha is dropped).
    uint16_t outputSamples = 1;
    // Whether the samples run from dark to light inverted (MinIsWhite, four-sample "RGB" read as CMYK).
    bool switchDecode = false;
    // Extra samples after the colour ones that the decoded rows drop.
    uint16_t droppedSamples = 0;
    // YCbCr without JPEG compression is read as RGBA by libtiff and written as RGB.
    bool readAsRgba = false;
    // CIE L*a*b* stores a and b signed; PDF takes them unsigned.
    bool signedLab = false;
    std::vector<uint8_t> palette; // three bytes per entry, 2^bitsPerSample entries
    std::string iccProfile;
    std::optional<std::array<double, 2>> whitePoint;
    std::optional<std::array<double, 6>> primaries;
    std::array<double, 4> labRange{-127, 127, -127, 127};
    Output output = Output::Flate;
    CopiedFilter copiedFilter = CopiedFilter::None;
};

// Reads the current directory; each refusal is logged and gives nullopt.
std::optional<TIFFPageInformation> ReadTIFFPageInformation(TIFF* tiff);

} // namespace kestrel
