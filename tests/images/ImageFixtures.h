#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace imagetest {

// Pixels top row first: 1 channel (grey) or 3 (RGB), 8 bits each.
struct Pixels {
    int width = 0, height = 0, channels = 1;
    std::vector<uint8_t> data;
    const uint8_t* At(int x, int y) const { return data.data() + (size_t(y) * width + x) * channels; }
};

// A packed DIB (40-byte header, bottom-up) of depth bits. For depths up to 8, index gives each pixel's
// table index and palette the table (RGB triples); for 24 and 32 bits, colour gives R, G, B.
struct DibSpec {
    int width = 0, height = 0, bits = 24;
    uint32_t pelsPerMetre = 11811; // 300 dpi
    std::vector<uint8_t> palette;  // r, g, b per entry
    std::function<int(int, int)> index;
    std::function<void(int, int, uint8_t*)> colour;
};
std::vector<uint8_t> MakeDib(const DibSpec& spec);
// The picture a DIB shows, as the tests expect a reader to give it back.
Pixels PicturedBy(const DibSpec& spec);

// Common test pictures.
DibSpec TextLikeBilevel(int width, int height); // black strokes on white
DibSpec PalettePicture(int width, int height, int bits, bool grey);
DibSpec ColourPhoto(int width, int height, int bits = 24);

// Every image of a PDF as pdfimages decodes it (PNM), in page order.
std::vector<Pixels> ExtractImages(const std::string& pdfPath);
// The rows of pdfimages -list: one per image, the columns split on spaces.
std::vector<std::vector<std::string>> ImageList(const std::string& pdfPath);
// Page 1 rendered by mutool at dpi, as RGB.
Pixels RenderPage(const std::string& pdfPath, int dpi);

double Psnr(const Pixels& a, const Pixels& b);
// Grey pixels as RGB (and RGB as it is), so readers' outputs of either kind compare.
Pixels AsRgb(const Pixels& pixels);

// Page 1 rendered by poppler (which manages colour through ICC profiles) at dpi, as RGB.
Pixels RenderPageWithPoppler(const std::string& pdfPath, int dpi);
// Reads a binary PBM, PGM or PPM file.
Pixels ReadPnmFile(const std::string& path);

// The picture of an image file as PIL shows it: upright by its EXIF orientation, flattened onto white, RGB.
Pixels UprightPicture(const std::string& imagePath);
// The top-left width x height pixels.
Pixels Cropped(const Pixels& pixels, int width, int height);

// The seed images shipped for the image library's fuzzers.
std::string SeedFile(const std::string& relative);

} // namespace imagetest
