#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kimg {

struct Rgb {
    uint8_t red = 0, green = 0, blue = 0;
};

size_t dibStride(int width, int bitCount);

// A decoded image held directly as a packed DIB (header, colour table, bottom-up rows), so that it can
// be handed out without another copy. Rows are addressed top row first. The header is the 40-byte
// BITMAPINFOHEADER, or a BITMAPV5HEADER once an ICC profile is embedded.
class Bitmap {
public:
    Bitmap(int width, int height, int bitCount, int paletteEntries);

    static Bitmap rgb(int width, int height) { return Bitmap(width, height, 24, 0); }
    static Bitmap grey(int width, int height);
    // Two-entry table; bit 0 is white when zeroIsWhite.
    static Bitmap bilevel(int width, int height, bool zeroIsWhite);

    int width() const { return width_; }
    int height() const { return height_; }
    int bitCount() const { return bitCount_; }
    size_t stride() const { return stride_; }
    // Where the rows start: after the 40-byte header and the colour table.
    size_t pixelOffset() const { return pixelOffset_; }
    uint8_t* row(int y) { return bytes_.data() + pixelOffset_ + size_t(height_ - 1 - y) * stride_; }

    void setPaletteEntry(int index, Rgb colour);
    // Resolution in pixels per metre; 0 means unknown.
    void setResolution(uint32_t xPerMetre, uint32_t yPerMetre);
    void setResolutionDpi(double xDpi, double yDpi);
    uint32_t xPerMetre() const;
    uint32_t yPerMetre() const;
    // Embeds the image's ICC profile, once the picture is complete: the DIB then has a BITMAPV5HEADER
    // (124 bytes) that points to the profile after the rows. An empty profile changes nothing.
    void embedProfile(const std::vector<uint8_t>& profile);

    const std::vector<uint8_t>& dib() const { return bytes_; }
    std::vector<uint8_t>& dib() { return bytes_; }

private:
    int width_, height_, bitCount_;
    size_t stride_, pixelOffset_;
    std::vector<uint8_t> bytes_;
};

} // namespace kimg
