#include "core/Error.h"
#include "core/ImageLimits.h"
#include "decoders/Decoders.h"
#include "decoders/ImageSink.h"

namespace kimg {
namespace {

// Tokens of a PBM/PGM/PPM file: numbers separated by white space, '#' comments to the end of line.
class PnmReader {
public:
    explicit PnmReader(ByteSpan bytes) : bytes_(bytes), at_(2) {}

    uint32_t number() {
        skipSpaceAndComments();
        require(at_ < bytes_.size && isDigit(bytes_.at(at_)), Status::corrupt);
        uint64_t value = 0;
        while (at_ < bytes_.size && isDigit(bytes_.at(at_))) {
            value = value * 10 + uint64_t(bytes_.at(at_++) - '0');
            require(value <= 0xFFFFFFFFu, Status::tooLarge);
        }
        return uint32_t(value);
    }
    // A plain-format bit: a single '0' or '1', with or without spaces between.
    int plainBit() {
        skipSpaceAndComments();
        require(at_ < bytes_.size && (bytes_.at(at_) == '0' || bytes_.at(at_) == '1'), Status::corrupt);
        return bytes_.at(at_++) - '0';
    }
    // The single white-space byte that ends the header of a raw file.
    size_t rawStart() {
        require(at_ < bytes_.size, Status::corrupt);
        return at_ + 1;
    }

private:
    static bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
    static bool isSpace(uint8_t c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }
    void skipSpaceAndComments() {
        while (at_ < bytes_.size) {
            if (isSpace(bytes_.at(at_))) {
                ++at_;
            } else if (bytes_.at(at_) == '#') {
                while (at_ < bytes_.size && bytes_.at(at_) != '\n')
                    ++at_;
            } else {
                break;
            }
        }
    }

    ByteSpan bytes_;
    size_t at_;
};

Bitmap readBitmapFile(ByteSpan bytes, PnmReader& reader, int width, int height, bool raw) {
    const size_t rowBytes = (size_t(width) + 7) / 8;
    const size_t start = raw ? reader.rawStart() : 0;
    // Plain files spend at least one byte per pixel: a short file is refused before it costs memory.
    require(raw ? bytes.has(start, rowBytes * size_t(height)) : bytes.size >= size_t(width) * size_t(height),
            Status::corrupt);
    Bitmap bitmap = Bitmap::bilevel(width, height, true); // PBM 1 is black
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.row(y);
        if (raw) {
            std::copy(bytes.data + start + size_t(y) * rowBytes,
                      bytes.data + start + (size_t(y) + 1) * rowBytes, row);
            continue;
        }
        for (int x = 0; x < width; ++x)
            if (reader.plainBit())
                row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    return bitmap;
}

Bitmap readSampleFile(ByteSpan bytes, PnmReader& reader, int width, int height, int channels, bool raw) {
    const uint32_t maximum = reader.number();
    require(maximum >= 1 && maximum <= 65535, Status::corrupt);
    const size_t sampleBytes = maximum > 255 ? 2 : 1;
    const size_t start = raw ? reader.rawStart() : 0;
    const size_t samples = size_t(width) * size_t(height) * size_t(channels);
    // Plain samples take at least two bytes each (a digit and a separator).
    require(raw ? bytes.has(start, samples * sampleBytes) : bytes.size >= samples * 2 - 1, Status::corrupt);
    size_t at = start;
    auto sample = [&]() -> uint8_t {
        uint32_t value;
        if (!raw) {
            value = reader.number();
        } else if (sampleBytes == 2) {
            value = bytes.be16(at);
            at += 2;
        } else {
            value = bytes.at(at++);
        }
        value = value > maximum ? maximum : value;
        return uint8_t((value * 255 + maximum / 2) / maximum);
    };
    Bitmap bitmap = channels == 1 ? Bitmap::grey(width, height) : Bitmap::rgb(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.row(y);
        for (int x = 0; x < width; ++x) {
            if (channels == 1) {
                row[x] = sample();
                continue;
            }
            const uint8_t red = sample(), green = sample(), blue = sample();
            row[x * 3] = blue;
            row[x * 3 + 1] = green;
            row[x * 3 + 2] = red;
        }
    }
    return bitmap;
}

} // namespace

void decodePnm(ByteSpan bytes, ImageSink& sink) {
    require(bytes.has(0, 3) && bytes.at(0) == 'P', Status::unsupported);
    const int kind = bytes.at(1) - '0';
    require(kind >= 1 && kind <= 6, Status::unsupported);
    PnmReader reader(bytes);
    const uint32_t width = reader.number(), height = reader.number();
    checkImageSize(width, height);
    const bool raw = kind >= 4;
    sink.imageCount(1);
    if (kind == 1 || kind == 4)
        sink.image(readBitmapFile(bytes, reader, int(width), int(height), raw));
    else
        sink.image(
            readSampleFile(bytes, reader, int(width), int(height), kind == 3 || kind == 6 ? 3 : 1, raw));
}

} // namespace kimg
