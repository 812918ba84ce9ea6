#pragma once

#include "kestrelimage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kimgtest {

using Bytes = std::vector<uint8_t>;

struct Colour {
    uint8_t red, green, blue;
};

// A packed DIB built by hand: rows given top row first, stored bottom-up unless topDown.
struct DibSpec {
    int width = 0, height = 0, bitCount = 24;
    std::vector<Colour> palette;
    uint32_t xPerMetre = 0, yPerMetre = 0;
    bool topDown = false;
};
Bytes makeDib(const DibSpec& spec, const std::vector<Bytes>& rowsTopFirst);
size_t dibStride(int width, int bitCount);

// Reads a packed DIB made by the library.
struct DecodedDib {
    int width = 0, height = 0, bitCount = 0;
    uint32_t xPerMetre = 0, yPerMetre = 0;
    std::vector<Colour> palette;
    std::vector<Bytes> rows; // top row first, stride bytes each
    Bytes profile;           // the ICC profile a V5 header embeds; empty when none
    Colour pixel(int x, int y) const;
    int index(int x, int y) const;
};
DecodedDib readDib(const Bytes& dib);

// Collects every call of a writer or receiver callback.
struct Collector {
    std::vector<Bytes> outputs;
    int count = -1;
    std::vector<int> doneIndices;
};
int collect(void* user, const unsigned char* bytes, size_t count);
int collectCount(void* user, int count);
int collectDone(void* user, int index);
int mallocAllocator(void** out, size_t size);

// Runs a loader over bytes and returns every DIB (fails the test on a non-zero code).
std::vector<DecodedDib> loadAll(const Bytes& file, int* code = nullptr);

// Files and external tools.
std::string tempPath(const std::string& name);
void writeFile(const std::string& path, const Bytes& bytes);
Bytes readFile(const std::string& path);
int runCommand(const std::string& command);
bool haveTool(const std::string& name);

// A deterministic pseudo-random generator for fixtures.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed ? seed : 1) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

private:
    uint32_t state_;
};

// 1-bit rows (MSB first, 1 = black, top first, (width+7)/8 bytes each): text-like glyph blocks.
std::vector<Bytes> textLikePage(int width, int height, uint32_t seed);
std::vector<Bytes> randomBits(int width, int height, uint32_t seed);
// The rows one after the other, each padded with zeros to `stride` bytes.
Bytes flatten(const std::vector<Bytes>& rows, size_t stride);
// The rows (1 = black) that jbig2dec decodes from an embedded JBIG2 stream, with their size.
std::vector<Bytes> decodeWithJbig2dec(const Bytes& stream, int& width, int& height);

// Rows like a scan of them: every pixel on an edge between black and white flipped at random, one in
// eight, so that no two copies of a glyph stay alike.
std::vector<Bytes> roughenEdges(std::vector<Bytes> rows, int width, uint32_t seed);

double psnr(const Bytes& a, const Bytes& b);

} // namespace kimgtest
