/*
 * Reads, writes and transforms pictures stored as interleaved 8-bit samples, row by row from the
 * top without padding. The sample at (x, y) of channel k sits at (y * width + x) * channels + k,
 * and the functions here rely on samples having exactly that size. Reading fills a picture passed
 * in by the caller, while the transformations leave their input alone and return a new picture.
 * Thresholding and grey conversion both go through Luma, so they agree on what dark means.
 */
#include "NetpbmImage.h"

#include <algorithm>
#include <fstream>
#include <limits>

uint8_t NetpbmImage::Luma(int x, int y) const {
    // There is no range check: x and y must lie inside the picture.
    const uint8_t* p = &samples[(static_cast<size_t>(y) * width + x) * channels];
    if (channels == 1) {
        return p[0];
    }
    // The weights add up to 1000 and the 500 rounds to nearest: white stays 255, pure red becomes
    // 76745 / 1000 = 76.
    return static_cast<uint8_t>((p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) / 1000);
}

namespace {

// Skips whitespace and '#' comments between header fields.
void SkipSeparators(std::istream& in) {
    while (in) {
        // Peeking leaves the first digit of the field in the stream for the extraction that
        // follows. At the end of the data the last branch returns and that extraction fails.
        const int c = in.peek();
        if (c == '#') {
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            in.get();
        } else {
            return;
        }
    }
}

bool ReadField(std::istream& in, int& value) {
    SkipSeparators(in);
    in >> value;
    return static_cast<bool>(in);
}

} // namespace

// On failure the picture may already hold a new size or partly filled samples, so callers must not
// use it after false.
bool ReadNetpbm(const std::string& path, NetpbmImage& image) {
    std::ifstream in(path, std::ios::binary);
    char magic[2] = {0, 0};
    in.read(magic, 2);
    if (!in || magic[0] != 'P' || (magic[1] != '5' && magic[1] != '6')) {
        return false;
    }
    int maximum = 0;
    // The fields are read left to right in header order, and the size limits are checked before
    // any memory is requested for the samples.
    if (!ReadField(in, image.width) || !ReadField(in, image.height) || !ReadField(in, maximum) ||
        maximum != 255 || image.width <= 0 || image.height <= 0 || image.width > 100000 ||
        image.height > 100000) {
        return false;
    }
    // Exactly one byte may go here. Skipping separators again would swallow first samples that
    // happen to equal a space, a newline or '#'.
    in.get(); // the single whitespace byte before the samples
    image.channels = magic[1] == '5' ? 1 : 3;
    image.samples.resize(static_cast<size_t>(image.width) * image.height * image.channels);
    in.read(reinterpret_cast<char*>(image.samples.data()),
            static_cast<std::streamsize>(image.samples.size()));
    // A file that ends too early sets the fail state in read, so short data comes back as false;
    // extra bytes after the samples go unnoticed.
    return static_cast<bool>(in);
}

bool WriteNetpbm(const std::string& path, const NetpbmImage& image) {
    std::ofstream out(path, std::ios::binary);
    out << (image.channels == 1 ? "P5\n" : "P6\n") << image.width << ' ' << image.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.samples.data()),
              static_cast<std::streamsize>(image.samples.size()));
    return static_cast<bool>(out);
}

bool WriteThresholdedPbm(const std::string& path, const NetpbmImage& image, int threshold) {
    std::ofstream out(path, std::ios::binary);
    out << "P4\n" << image.width << ' ' << image.height << '\n';
    // Rows are padded to whole bytes: 10 pixels take 2.
    std::vector<char> row(static_cast<size_t>(image.width + 7) / 8);
    for (int y = 0; y < image.height; ++y) {
        // Bits are only ever set below, so the previous row has to be cleared first.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < image.width; ++x) {
            if (image.Luma(x, y) < threshold) {
                // The leftmost pixel is the highest bit, and 1 means black in P4. Pixel 10 sets
                // 0x20 in byte 1.
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
            }
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    return static_cast<bool>(out);
}

NetpbmImage ToGrey(const NetpbmImage& image) {
    NetpbmImage grey{image.width, image.height, 1, {}};
    grey.samples.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            grey.samples[static_cast<size_t>(y) * image.width + x] = image.Luma(x, y);
        }
    }
    return grey;
}

NetpbmImage Shrink(const NetpbmImage& image, int factor) {
    factor = std::max(1, factor);
    // Sizes round up: width 10 by factor 4 gives 3 cells, the last covering 2 columns. So no cell
    // is empty and count is never 0.
    NetpbmImage small{
        (image.width + factor - 1) / factor, (image.height + factor - 1) / factor, image.channels, {}};
    small.samples.resize(static_cast<size_t>(small.width) * small.height * small.channels);
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            for (int k = 0; k < image.channels; ++k) {
                int sum = 0, count = 0;
                for (int sy = y * factor; sy < std::min(image.height, (y + 1) * factor); ++sy) {
                    for (int sx = x * factor; sx < std::min(image.width, (x + 1) * factor); ++sx) {
                        sum +=
                            image.samples[(static_cast<size_t>(sy) * image.width + sx) * image.channels + k];
                        ++count;
                    }
                }
                // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives 3.
                small.samples[(static_cast<size_t>(y) * small.width + x) * small.channels + k] =
                    static_cast<uint8_t>((sum + count / 2) / count);
            }
        }
    }
    return small;
}

NetpbmImage Crop(const NetpbmImage& image, int x, int y, int width, int height) {
    NetpbmImage part;
    // The corner is clamped before the size, which keeps the upper bounds of the next two clamps
    // from going negative. A box beyond the right or bottom edge yields a picture without samples.
    x = std::clamp(x, 0, image.width);
    y = std::clamp(y, 0, image.height);
    part.width = std::clamp(width, 0, image.width - x);
    part.height = std::clamp(height, 0, image.height - y);
    part.channels = image.channels;
    const size_t rowBytes = static_cast<size_t>(part.width) * image.channels;
    part.samples.resize(rowBytes * part.height);
    for (int row = 0; row < part.height; ++row) {
        const size_t from = (static_cast<size_t>(y + row) * image.width + x) * image.channels;
        std::copy_n(image.samples.begin() + static_cast<std::ptrdiff_t>(from), rowBytes,
                    part.samples.begin() + static_cast<std::ptrdiff_t>(rowBytes * row));
    }
    return part;
}
