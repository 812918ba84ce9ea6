#include "core/ByteInput.h"
#include "core/Error.h"
#include "core/ImageLimits.h"
#include "decoders/Decoders.h"
#include "decoders/ImageSink.h"

#include <algorithm>
#include <vector>

namespace kimg {
namespace {

// Tokens of a PBM/PGM/PPM file: numbers separated by white space, '#' comments to the end of line.
class PnmReader {
public:
    explicit PnmReader(ByteInput& input) : input_(input) {}

    uint32_t number() {
        skipSpaceAndComments();
        require(isDigit(input_.peek()), Status::corrupt);
        uint64_t value = 0;
        while (isDigit(input_.peek())) {
            value = value * 10 + uint64_t(input_.take() - '0');
            require(value <= 0xFFFFFFFFu, Status::tooLarge);
        }
        return uint32_t(value);
    }
    // A plain-format bit: a single '0' or '1', with or without spaces between.
    int plainBit() {
        skipSpaceAndComments();
        const int c = input_.peek();
        require(c == '0' || c == '1', Status::corrupt);
        return input_.take() - '0';
    }
    // Takes the single white-space byte that ends the header of a raw file.
    void rawStart() { input_.take(); }

private:
    static bool isDigit(int c) { return c >= '0' && c <= '9'; }
    static bool isSpace(int c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }
    void skipSpaceAndComments() {
        for (int c = input_.peek(); isSpace(c) || c == '#'; c = input_.peek()) {
            input_.take();
            if (c == '#')
                while (input_.peek() >= 0 && input_.peek() != '\n')
                    input_.take();
        }
    }

    ByteInput& input_;
};

Bitmap readBitmapFile(ByteInput& input, PnmReader& reader, int width, int height, bool raw) {
    const size_t rowBytes = (size_t(width) + 7) / 8;
    if (raw)
        reader.rawStart();
    // Plain files spend at least one byte per pixel: a short file is refused before it costs memory.
    require(input.remaining() >= (raw ? rowBytes : size_t(width)) * size_t(height), Status::corrupt);
    Bitmap bitmap = Bitmap::bilevel(width, height, true); // PBM 1 is black
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.row(y);
        if (raw) {
            input.read(row, rowBytes);
            continue;
        }
        for (int x = 0; x < width; ++x)
            if (reader.plainBit())
                row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    return bitmap;
}

// Samples of maximum brought to 0-255.
uint8_t scaled(uint32_t value, uint32_t maximum) {
    value = std::min(value, maximum);
    return uint8_t((value * 255 + maximum / 2) / maximum);
}

// A row of raw samples into the bitmap's row: read in place when a sample is a byte, through the
// spare row when it takes two.
void readRawRow(ByteInput& input, uint8_t* row, size_t samples, uint32_t maximum, const uint8_t* table,
                std::vector<uint8_t>& spare) {
    if (!spare.empty()) {
        input.read(spare.data(), spare.size());
        for (size_t i = 0; i < samples; ++i)
            row[i] = scaled(uint32_t(spare[2 * i] << 8 | spare[2 * i + 1]), maximum);
        return;
    }
    input.read(row, samples);
    if (maximum != 255)
        for (size_t i = 0; i < samples; ++i)
            row[i] = table[row[i]];
}

Bitmap readSampleFile(ByteInput& input, PnmReader& reader, int width, int height, int channels, bool raw) {
    const uint32_t maximum = reader.number();
    require(maximum >= 1 && maximum <= 65535, Status::corrupt);
    const size_t sampleBytes = maximum > 255 ? 2 : 1;
    if (raw)
        reader.rawStart();
    const size_t rowSamples = size_t(width) * size_t(channels);
    const size_t samples = rowSamples * size_t(height);
    // Plain samples take at least two bytes each (a digit and a separator).
    require(raw ? input.remaining() >= samples * sampleBytes : input.remaining() >= samples * 2 - 1,
            Status::corrupt);
    uint8_t table[256];
    for (uint32_t value = 0; value < 256; ++value)
        table[value] = scaled(value, maximum);
    std::vector<uint8_t> spare(raw && sampleBytes == 2 ? rowSamples * 2 : 0);
    Bitmap bitmap = channels == 1 ? Bitmap::grey(width, height) : Bitmap::rgb(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.row(y);
        if (raw)
            readRawRow(input, row, rowSamples, maximum, table, spare);
        else
            for (size_t i = 0; i < rowSamples; ++i)
                row[i] = scaled(reader.number(), maximum);
        // The file's pixels are red, green, blue; the bitmap's blue, green, red.
        if (channels == 3)
            for (size_t x = 0; x < rowSamples; x += 3)
                std::swap(row[x], row[x + 2]);
    }
    return bitmap;
}

} // namespace

void decodePnm(ByteInput& input, ImageSink& sink) {
    require(input.remaining() >= 3 && input.take() == 'P', Status::unsupported);
    const int kind = input.take() - '0';
    require(kind >= 1 && kind <= 6, Status::unsupported);
    PnmReader reader(input);
    const uint32_t width = reader.number(), height = reader.number();
    checkImageSize(width, height);
    const bool raw = kind >= 4;
    sink.imageCount(1);
    if (kind == 1 || kind == 4)
        sink.image(readBitmapFile(input, reader, int(width), int(height), raw));
    else
        sink.image(
            readSampleFile(input, reader, int(width), int(height), kind == 3 || kind == 6 ? 3 : 1, raw));
}

} // namespace kimg
