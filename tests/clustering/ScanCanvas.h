// Synthetic document scans drawn in memory: paper, tints, pseudo-text in chosen inks, a photo-like
// region, scanner noise and blur. Each pixel remembers what was drawn there, so tests can compare the
// compressor's layers with the truth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace clusteringtest {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

enum class Truth : uint8_t { Paper = 0, Photo = 255 };

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

class ScanCanvas {
public:
    ScanCanvas(int width, int height, Rgb paper, int dpi = 300);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Ink id drawn at a pixel (1..254), 0 for paper and tints, 255 for the photo.
    uint8_t TruthAt(int x, int y) const { return truth_[static_cast<size_t>(y) * width_ + x]; }
    Rgb At(int x, int y) const;

    void FillRect(const Box& box, Rgb colour); // a tint or band: not ink
    // A line of pseudo-glyphs (bars, rings, arches) of the given x-height and stroke width; returns
    // the box the line covers.
    Box DrawTextLine(int x, int y, int glyphs, int xHeight, int stroke, Rgb ink, uint8_t inkId);
    void DrawRule(const Box& box, Rgb ink, uint8_t inkId);
    void DrawPhoto(const Box& box);
    // A photo of soft shading: its colour drifts slowly across it, with a leafy texture of a few dozen
    // levels and small dark gaps on top, so neighbouring grid cells hardly differ in their dominant
    // colour.
    void DrawSmoothPhoto(const Box& box);
    void AddNoise(double sigma, unsigned seed);
    void Blur();

    // Packed DIB of the canvas: 24 or 32 bits, 8 bits with a 256-grey table, 4 bits with 16 greys, or
    // 1 bit (black below mid grey). Rows bottom-up unless topDown.
    std::vector<uint8_t> ToDib(int bitCount, bool topDown = false) const;

private:
    void Ink(int x, int y, Rgb colour, uint8_t inkId);
    void InkBox(int x, int y, int w, int h, Rgb colour, uint8_t inkId);
    void InkRing(int x, int y, int w, int h, int stroke, Rgb colour, uint8_t inkId);

    int width_;
    int height_;
    int dpi_;
    std::vector<uint8_t> rgb_;
    std::vector<uint8_t> truth_;
};

} // namespace clusteringtest
