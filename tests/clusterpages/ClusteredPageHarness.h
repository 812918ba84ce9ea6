// Clustered pages through the public interface of a writer that sits beside the fixed-layer test
// compressor (see tests/clustering/fixture/FixtureCompressor.cpp for its layers), or beside none.
#pragma once

#include <string>
#include <vector>

std::vector<std::string>& Messages();

// A packed DIB of width x height at the given depth and resolution (72 dpi: one pixel per point).
std::string Dib(int width, int height, int bits, int dpi = 72);

struct Outcome {
    int result = -1;
    std::string clusterError;
    std::string pdf;
};

// One page from the DIB through the writer library at writerPath, kept in memory.
Outcome MakePage(const char* writerPath, const std::string& config, const std::string& dib);
// A configuration with the compressor on; compressor and extra add keys inside and beside it.
std::string Config(const std::string& compressor, const std::string& extra = "");
// RGB of a pixel of the page rendered at 72 dpi, counted from the top-left corner.
std::string Pixel(const std::string& pdf, int x, int y);
bool Near(const std::string& rgb, int r, int g, int b, int tolerance);
