/*
 * Builds test bitmaps from formulas and reads finished PDFs back as pixels, so that tests can
 * compare what went in with what came out. A DibSpec describes a picture as functions of x and y;
 * MakeDib turns it into the stored bytes and PicturedBy into the expected RGB pixels, both from
 * the same functions. In the other direction, command-line tools write PNM files into a temporary
 * folder, and ReadPnm loads them into Pixels before that folder object goes out of scope. Pixels
 * of either origin then meet in AsRgb and Psnr.
 */
#include "ImageFixtures.h"

#include "PdfCheck.h"
#include "TempFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <sstream>

namespace imagetest {

namespace {

// Works byte by byte, so the result doesn't depend on the host's byte order. The vector must
// already reach at + 3.
void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

// Reads a binary PNM (P4, P5 or P6) into 8-bit pixels.
Pixels ReadPnm(const std::string& bytes) {
    Pixels pixels;
    std::istringstream in(bytes);
    std::string magic;
    in >> magic;
    // PNM allows whitespace and comment lines starting with # before each header number, so both
    // are skipped first.
    auto number = [&]() {
        int value = 0;
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        in >> value;
        return value;
    };
    pixels.width = number();
    pixels.height = number();
    // P4 has no maximum in its header, and reading one would eat into the pixel bytes. For P5 and
    // P6 the value is read just to move past it.
    const int maximum = magic == "P4" ? 1 : number();
    (void)maximum;
    // Exactly one whitespace byte separates header and pixels. Skipping more would lose leading
    // pixels whose values happen to be whitespace codes, such as 0x20.
    in.get();
    const size_t offset = static_cast<size_t>(in.tellg());
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data()) + offset;
    const size_t w = pixels.width, h = pixels.height;
    if (magic == "P4") {
        pixels.channels = 1;
        // P4 rows are padded to whole bytes: 13 pixels take 2 bytes. Data too short for all the
        // rows gives an empty Pixels.
        const size_t rowBytes = (w + 7) / 8;
        if (bytes.size() < offset + rowBytes * h)
            return {};
        // A set bit is black in P4, and the leftmost pixel is the highest bit: x = 10 is read from
        // byte 1 with a shift of 5.
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x)
                pixels.data.push_back((data[y * rowBytes + x / 8] >> (7 - x % 8) & 1) ? 0 : 255);
        return pixels;
    }
    pixels.channels = magic == "P5" ? 1 : 3;
    const size_t count = w * h * pixels.channels;
    if (bytes.size() < offset + count)
        return {};
    pixels.data.assign(data, data + count);
    return pixels;
}

// Names come back sorted because readdir promises no order, and ExtractImages relies on it. A
// folder that can't be opened gives an empty list.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::vector<uint8_t> MakeDib(const DibSpec& spec) {
    const int entries = spec.bits <= 8 ? int(spec.palette.size() / 3) : 0;
    // Rows are padded to a multiple of 4 bytes: 30 pixels of 24 bits need 90 bytes and take (720 +
    // 31) / 32 * 4 = 92.
    const size_t stride = (size_t(spec.bits) * spec.width + 31) / 32 * 4;
    // The zero fill matters: it leaves compression at 0, clears the padding and the fourth byte of
    // table entries and 32-bit pixels, and lets the packed indexes below be merged in with OR.
    std::vector<uint8_t> dib(40 + entries * 4 + stride * spec.height, 0);
    PutLe32(dib, 0, 40);
    PutLe32(dib, 4, uint32_t(spec.width));
    // A positive height declares the rows bottom-up, which the row address in the pixel loop has
    // to match.
    PutLe32(dib, 8, uint32_t(spec.height));
    dib[12] = 1;
    dib[14] = uint8_t(spec.bits);
    PutLe32(dib, 20, uint32_t(stride * spec.height));
    PutLe32(dib, 24, spec.pelsPerMetre);
    PutLe32(dib, 28, spec.pelsPerMetre);
    PutLe32(dib, 32, uint32_t(entries));
    // The spec lists r, g, b, but a DIB table stores b, g, r and a fourth byte that stays 0.
    for (int i = 0; i < entries; ++i) {
        dib[40 + i * 4] = spec.palette[i * 3 + 2];
        dib[40 + i * 4 + 1] = spec.palette[i * 3 + 1];
        dib[40 + i * 4 + 2] = spec.palette[i * 3];
    }
    uint8_t* pixels = dib.data() + 40 + entries * 4;
    for (int y = 0; y < spec.height; ++y) {
        uint8_t* row = pixels + stride * (spec.height - 1 - y);
        for (int x = 0; x < spec.width; ++x) {
            if (spec.bits <= 8) {
                const int value = spec.index(x, y);
                // Packs the leftmost pixel into the highest bits. At 4 bits, x = 0 shifts by 4 and
                // x = 1 by 0 within the same byte. The value isn't masked, so index must return
                // less than 2 to the power of bits, or it spills into neighbouring pixels.
                const int shift = 8 - spec.bits - (x * spec.bits) % 8;
                row[x * spec.bits / 8] |= uint8_t(value << shift);
            } else {
                uint8_t rgb[3];
                spec.colour(x, y, rgb);
                uint8_t* px = row + x * (spec.bits / 8);
                px[0] = rgb[2];
                px[1] = rgb[1];
                px[2] = rgb[0];
            }
        }
    }
    return dib;
}

// The result has 3 channels even for bilevel and grey specs, so one-channel images read from a PDF
// must go through AsRgb before their data is compared.
Pixels PicturedBy(const DibSpec& spec) {
    Pixels pixels;
    pixels.width = spec.width;
    pixels.height = spec.height;
    pixels.channels = 3;
    pixels.data.resize(size_t(spec.width) * spec.height * 3);
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x) {
            uint8_t* px = pixels.data.data() + (size_t(y) * spec.width + x) * 3;
            if (spec.bits <= 8) {
                const int i = spec.index(x, y);
                std::copy_n(spec.palette.data() + i * 3, 3, px);
            } else {
                spec.colour(x, y, px);
            }
        }
    return pixels;
}

DibSpec TextLikeBilevel(int width, int height) {
    DibSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bits = 1;
    spec.palette = {0, 0, 0, 255, 255, 255};
    spec.index = [](int x, int y) {
        // The first term draws slanted bars 3 pixels wide that step sideways every 7 rows. The
        // second scatters small marks and leaves the last 10 of each 40 rows without them.
        const bool stroke = (x / 3 + y / 7) % 5 == 0 || ((x * 7 + y * 3) % 23 < 2 && y % 40 < 30);
        return stroke ? 0 : 1;
    };
    return spec;
}

DibSpec PalettePicture(int width, int height, int bits, bool grey) {
    DibSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bits = bits;
    const int entries = 1 << bits;
    for (int i = 0; i < entries; ++i) {
        // Spreads the levels evenly from 0 to 255: with 4 bits the step is 17. In the coloured
        // table blue wraps around at 256, so entry 7 gets 259 - 256 = 3.
        const uint8_t level = uint8_t(i * 255 / (entries - 1));
        if (grey)
            spec.palette.insert(spec.palette.end(), {level, level, level});
        else
            spec.palette.insert(spec.palette.end(), {level, uint8_t(255 - level), uint8_t(i * 37)});
    }
    // The entry count is captured by value because the function object outlives this call. The
    // modulo keeps each index inside the table.
    spec.index = [entries](int x, int y) { return (x / 4 + y / 3) % entries; };
    return spec;
}

DibSpec ColourPhoto(int width, int height, int bits) {
    DibSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bits = bits;
    spec.colour = [width, height](int x, int y, uint8_t* rgb) {
        // max keeps a picture one pixel wide or high from dividing by zero.
        rgb[0] = uint8_t(255 * x / std::max(1, width - 1));
        rgb[1] = uint8_t(255 * y / std::max(1, height - 1));
        // Blue stays between 28 and 228, so the conversion to a byte can't wrap.
        rgb[2] = uint8_t(128 + 100 * std::sin((x + y) / 20.0));
    };
    return spec;
}

std::vector<Pixels> ExtractImages(const std::string& pdfPath) {
    // A new folder for each call means that the files listed below come from this run alone.
    kpdftest::TempFolder folder;
    kpdftest::Run("pdfimages " + kpdftest::Quote(pdfPath) + " " + kpdftest::Quote(folder.Path("img")));
    std::vector<Pixels> images;
    // pdfimages numbers its files with leading zeros, so name order is image order.
    for (const std::string& name : FilesIn(folder.Root()))
        images.push_back(ReadPnm(kpdftest::ReadFile(folder.Path(name))));
    return images;
}

std::vector<std::vector<std::string>> ImageList(const std::string& pdfPath) {
    const auto listed = kpdftest::Run("pdfimages -list " + kpdftest::Quote(pdfPath));
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(listed.output);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // In the rows that remain, column 0 is the page, 3 and 4 are width and height, 5 is the
        // colour, 7 the bits per component and 8 the encoding.
        if (++number <= 2)
            continue; // the heading and its rule
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string word; words >> word;)
            row.push_back(word);
        if (!row.empty())
            rows.push_back(row);
    }
    return rows;
}

Pixels RenderPage(const std::string& pdfPath, int dpi) {
    kpdftest::TempFolder folder;
    const std::string out = folder.Path("page.ppm");
    kpdftest::Run("mutool draw -q -r " + std::to_string(dpi) + " -c rgb -o " + kpdftest::Quote(out) + " " +
                  kpdftest::Quote(pdfPath) + " 1");
    return ReadPnm(kpdftest::ReadFile(out));
}

Pixels RenderPageWithPoppler(const std::string& pdfPath, int dpi) {
    kpdftest::TempFolder folder;
    // With -singlefile pdftoppm adds no page number to the name, which is why page.ppm can be read
    // back below.
    kpdftest::Run("pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile " +
                  kpdftest::Quote(pdfPath) + " " + kpdftest::Quote(folder.Path("page")));
    return ReadPnm(kpdftest::ReadFile(folder.Path("page.ppm")));
}

Pixels ReadPnmFile(const std::string& path) {
    return ReadPnm(kpdftest::ReadFile(path));
}

Pixels AsRgb(const Pixels& pixels) {
    if (pixels.channels == 3)
        return pixels;
    Pixels rgb = pixels;
    rgb.channels = 3;
    rgb.data.clear();
    for (uint8_t value : pixels.data)
        rgb.data.insert(rgb.data.end(), {value, value, value});
    return rgb;
}

// Pictures of different size, or empty ones, score 0, so a check for a minimum fails on them.
// Identical ones score 99, as the formula would divide by zero. If each sample is off by 1 the
// score is about 48.
double Psnr(const Pixels& a, const Pixels& b) {
    const Pixels x = AsRgb(a), y = AsRgb(b);
    if (x.width != y.width || x.height != y.height || x.data.size() != y.data.size() || x.data.empty())
        return 0;
    double sum = 0;
    for (size_t i = 0; i < x.data.size(); ++i) {
        const double d = double(x.data[i]) - double(y.data[i]);
        sum += d * d;
    }
    if (sum == 0)
        return 99;
    return 10 * std::log10(255.0 * 255.0 / (sum / x.data.size()));
}

Pixels UprightPicture(const std::string& imagePath) {
    kpdftest::TempFolder folder;
    const std::string out = folder.Path("upright.ppm");
    // Debian's interpreter, which has PIL, whatever python3 comes first on the path.
    kpdftest::Run("/usr/bin/python3 " +
                  kpdftest::Quote(std::string(KPDF_TEST_SOURCE_DIR) + "/upright_picture.py") + " " +
                  kpdftest::Quote(imagePath) + " " + kpdftest::Quote(out));
    return ReadPnm(kpdftest::ReadFile(out));
}

Pixels Cropped(const Pixels& pixels, int width, int height) {
    Pixels cropped;
    cropped.width = std::min(width, pixels.width);
    cropped.height = std::min(height, pixels.height);
    cropped.channels = pixels.channels;
    // At(cropped.width, y) is the end of the kept part of the row, one pixel past the last one
    // copied. The size was limited to the source's, so a larger request never reads outside it.
    for (int y = 0; y < cropped.height; ++y)
        cropped.data.insert(cropped.data.end(), pixels.At(0, y), pixels.At(cropped.width, y));
    return cropped;
}

std::string SeedFile(const std::string& relative) {
    return std::string(KPDF_SEEDS_DIR) + "/" + relative;
}

} // namespace imagetest
