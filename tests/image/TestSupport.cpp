/*
 * Builds packed DIBs and reads them back, gathers what the library's callbacks deliver, and makes
 * and compares bitmaps for the tests. makeDib and readDib share dibStride and use rows in
 * top-first order, turning them over where the DIB is stored bottom-up. loadAll hands a Collector
 * to the loader as the user pointer, the callbacks cast it back and fill it, and readDib then
 * parses each output. The page generators draw from a seeded Random, so the same arguments give
 * the same page.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace kimgtest {
namespace {

// Writes byte by byte, so the result doesn't depend on the host's byte order. The caller must
// leave four bytes from `at`.
void putLe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

uint32_t le32(const Bytes& b, size_t at) {
    // Each byte is widened before its shift; otherwise a top byte of 0x80 or more would be shifted
    // into the sign of an int.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

} // namespace

size_t dibStride(int width, int bitCount) {
    // Rows are rounded up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
    // 3 words, so 12 bytes.
    return (size_t(width) * size_t(bitCount) + 31) / 32 * 4;
}

Bytes makeDib(const DibSpec& spec, const std::vector<Bytes>& rowsTopFirst) {
    const size_t stride = dibStride(spec.width, spec.bitCount);
    const size_t offset = 40 + spec.palette.size() * 4;
    Bytes dib(offset + stride * size_t(spec.height), 0);
    putLe32(dib, 0, 40);
    putLe32(dib, 4, uint32_t(spec.width));
    // A negative height, stored in two's complement, marks a top-down DIB.
    putLe32(dib, 8, uint32_t(spec.topDown ? -spec.height : spec.height));
    dib[12] = 1;
    dib[14] = uint8_t(spec.bitCount);
    putLe32(dib, 24, spec.xPerMetre);
    putLe32(dib, 28, spec.yPerMetre);
    putLe32(dib, 32, uint32_t(spec.palette.size()));
    // A palette entry takes four bytes in the order blue, green, red; the fourth stays zero from
    // the allocation.
    for (size_t i = 0; i < spec.palette.size(); ++i) {
        dib[40 + i * 4] = spec.palette[i].blue;
        dib[41 + i * 4] = spec.palette[i].green;
        dib[42 + i * 4] = spec.palette[i].red;
    }
    for (int y = 0; y < spec.height; ++y) {
        // Bottom-up with height 16, the top row y = 0 goes to stored row 15.
        const int stored = spec.topDown ? y : spec.height - 1 - y;
        const Bytes& row = rowsTopFirst[size_t(y)];
        // A row shorter than the stride keeps zero padding, and a longer one is cut, so it can't
        // run into its neighbour.
        std::copy(row.begin(), row.begin() + long(std::min(row.size(), stride)),
                  dib.begin() + long(offset + size_t(stored) * stride));
    }
    return dib;
}

Colour DecodedDib::pixel(int x, int y) const {
    const Bytes& row = rows[size_t(y)];
    // Samples are stored blue first. Other depths go through the palette, so the index must lie
    // within it.
    if (bitCount == 24)
        return {row[size_t(x) * 3 + 2], row[size_t(x) * 3 + 1], row[size_t(x) * 3]};
    return palette[size_t(index(x, y))];
}

int DecodedDib::index(int x, int y) const {
    const Bytes& row = rows[size_t(y)];
    switch (bitCount) {
    case 1:
        // The leftmost pixel is the top bit: x = 10 reads byte 1 shifted right by 5.
        return row[size_t(x) >> 3] >> (7 - (x & 7)) & 1;
    case 4:
        // The even pixel of a pair sits in the high four bits.
        return (x & 1) ? row[size_t(x) >> 1] & 15 : row[size_t(x) >> 1] >> 4;
    default:
        return row[size_t(x)];
    }
}

DecodedDib readDib(const Bytes& dib) {
    DecodedDib out;
    EXPECT_GE(dib.size(), 40u);
    // 40 bytes, or a V5 header that embeds the image's ICC profile after the rows.
    const uint32_t header = le32(dib, 0);
    EXPECT_TRUE(header == 40 || header == 124) << header;
    size_t end = dib.size();
    if (header == 124 && dib.size() >= 124) {
        EXPECT_EQ(le32(dib, 56), 0x4D424544u) << "PROFILE_EMBEDDED";
        // The profile offset counts from the start of the header. The profile must be the last
        // thing in the DIB, so its offset is also where the rows end.
        const size_t at = le32(dib, 112), length = le32(dib, 116);
        EXPECT_EQ(at + length, dib.size());
        if (at + length == dib.size()) {
            out.profile.assign(dib.begin() + long(at), dib.end());
            end = at;
        }
    }
    out.width = int(le32(dib, 4));
    const int height = int(le32(dib, 8));
    EXPECT_GT(height, 0) << "DIBs made by the library are bottom-up";
    out.height = height;
    out.bitCount = dib[14] | dib[15] << 8;
    EXPECT_EQ(le32(dib, 16), 0u);
    out.xPerMetre = le32(dib, 24);
    out.yPerMetre = le32(dib, 28);
    // A count of zero means a full palette at 8 bits or fewer, such as 2 entries for 1 bit and 256
    // for 8. At 24 bits it means none.
    uint32_t entries = le32(dib, 32);
    if (entries == 0 && out.bitCount <= 8)
        entries = 1u << out.bitCount;
    for (uint32_t i = 0; i < entries; ++i)
        out.palette.push_back({dib[header + 2 + i * 4], dib[header + 1 + i * 4], dib[header + i * 4]});
    const size_t stride = dibStride(out.width, out.bitCount);
    const size_t offset = header + size_t(entries) * 4;
    EXPECT_EQ(end, offset + stride * size_t(height));
    // On a size mismatch the rows stay empty, because slicing them could read past the buffer.
    if (end != offset + stride * size_t(height))
        return out;
    for (int y = 0; y < height; ++y) {
        const size_t start = offset + size_t(height - 1 - y) * stride;
        out.rows.emplace_back(dib.begin() + long(start), dib.begin() + long(start + stride));
    }
    return out;
}

int collect(void* user, const unsigned char* bytes, size_t count) {
    // The bytes are copied, so the Collector doesn't depend on the caller's buffer after the
    // return.
    static_cast<Collector*>(user)->outputs.emplace_back(bytes, bytes + count);
    return 0;
}

int collectCount(void* user, int count) {
    static_cast<Collector*>(user)->count = count;
    return 0;
}

int collectDone(void* user, int index) {
    static_cast<Collector*>(user)->doneIndices.push_back(index);
    return 0;
}

int mallocAllocator(void** out, size_t size) {
    // malloc(0) may return null, which would look like a failure, so an empty request still gets
    // one byte. The receiver releases the block with std::free.
    if (!out)
        return -1;
    *out = std::malloc(size ? size : 1);
    return *out ? 0 : -1;
}

std::vector<DecodedDib> loadAll(const Bytes& file, int* code) {
    Collector collector;
    const int result = loadMultiImageFromMem(file.data(), file.size(), &collector, collectCount, collect,
                                             collectDone, nullptr);
    // Passing `code` lets a test examine a failure itself; without it, a non-zero result fails the
    // test. Either way a failed load returns no DIBs.
    if (code)
        *code = result;
    else
        EXPECT_EQ(result, 0);
    std::vector<DecodedDib> dibs;
    if (result != 0)
        return dibs;
    // The announced count must match the DIBs delivered, and the done calls must come in order 0,
    // 1, 2 and so on.
    EXPECT_EQ(collector.count, int(collector.outputs.size()));
    for (size_t i = 0; i < collector.outputs.size(); ++i) {
        EXPECT_EQ(collector.doneIndices.at(i), int(i));
        dibs.push_back(readDib(collector.outputs[i]));
    }
    return dibs;
}

std::string tempPath(const std::string& name) {
    const char* base = std::getenv("TMPDIR");
    // The process id keeps test processes running side by side apart. Within one process the same
    // name gives the same path.
    return std::string(base ? base : "/tmp") + "/kimg-" + std::to_string(getpid()) + "-" + name;
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened reads as empty.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int runCommand(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

bool haveTool(const std::string& name) {
    return runCommand("command -v " + name) == 0;
}

std::vector<Bytes> randomBits(int width, int height, uint32_t seed) {
    Random random(seed);
    const size_t stride = (size_t(width) + 7) / 8;
    std::vector<Bytes> rows(size_t(height), Bytes(stride, 0));
    // Whole bytes are filled, so padding bits beyond `width` are random too.
    for (auto& row : rows)
        for (auto& byte : row)
            byte = uint8_t(random.next() >> 13);
    return rows;
}

std::vector<Bytes> textLikePage(int width, int height, uint32_t seed) {
    Random random(seed);
    const size_t stride = (size_t(width) + 7) / 8;
    std::vector<Bytes> rows(size_t(height), Bytes(stride, 0));
    auto set = [&](int x, int y) {
        if (x >= 0 && x < width && y >= 0 && y < height)
            rows[size_t(y)][size_t(x) >> 3] |= uint8_t(0x80 >> (x & 7));
    };
    // A small alphabet of glyph shapes, repeated along text lines like a page of print.
    constexpr int kGlyphs = 40, kGlyphWidth = 18, kGlyphHeight = 26;
    std::vector<std::vector<bool>> glyphs(kGlyphs, std::vector<bool>(kGlyphWidth * kGlyphHeight));
    for (auto& glyph : glyphs) {
        const int strokes = 2 + int(random.next() % 3);
        for (int s = 0; s < strokes; ++s) {
            const bool vertical = random.next() & 1;
            // Leaves room for the stroke's three pixels: a vertical one starts at column 14 at
            // most and ends at 16, inside the 18 columns.
            const int position = int(random.next() % (vertical ? kGlyphWidth - 3 : kGlyphHeight - 3));
            for (int t = 0; t < (vertical ? kGlyphHeight : kGlyphWidth); ++t)
                for (int thick = 0; thick < 3; ++thick)
                    glyph[size_t(vertical ? t * kGlyphWidth + position + thick
                                          : (position + thick) * kGlyphWidth + t)] = true;
        }
    }
    // Margins of 150 pixels stay white, so a page needs more than 318 columns and 326 rows to get
    // a glyph.
    for (int line = 150; line + kGlyphHeight < height - 150; line += 50)
        for (int x = 150; x + kGlyphWidth < width - 150; x += kGlyphWidth + 4) {
            if (random.next() % 7 == 0) {
                // The loop's own step of 22 follows, so a gap advances 32 pixels.
                x += 10; // a word gap
                continue;
            }
            const auto& glyph = glyphs[random.next() % kGlyphs];
            for (int gy = 0; gy < kGlyphHeight; ++gy)
                for (int gx = 0; gx < kGlyphWidth; ++gx)
                    if (glyph[size_t(gy * kGlyphWidth + gx)])
                        set(x + gx, line + gy);
        }
    return rows;
}

Bytes flatten(const std::vector<Bytes>& rows, size_t stride) {
    Bytes out;
    for (const auto& row : rows) {
        out.insert(out.end(), row.begin(), row.end());
        // Each row ends up exactly `stride` bytes long, since the resize pads a short row and cuts
        // a long one.
        out.resize(out.size() + stride - row.size(), 0);
    }
    return out;
}

// The rows a PBM file holds (1 = black), or empty when the file is not a binary PBM.
std::vector<Bytes> readPbm(const Bytes& file, int& width, int& height) {
    std::string header(file.begin(), file.begin() + long(std::min<size_t>(file.size(), 64)));
    std::istringstream in(header);
    std::string magic;
    in >> magic >> width >> height;
    if (magic != "P4" || !in)
        return {};
    // One whitespace byte separates the height from the pixel data.
    const size_t start = size_t(in.tellg()) + 1;
    const size_t stride = (size_t(width) + 7) / 8;
    std::vector<Bytes> rows;
    // A truncated file yields only its complete rows, so callers should compare the row count with
    // `height`.
    for (int y = 0; y < height && start + (size_t(y) + 1) * stride <= file.size(); ++y)
        rows.emplace_back(file.begin() + long(start + size_t(y) * stride),
                          file.begin() + long(start + (size_t(y) + 1) * stride));
    return rows;
}

std::vector<Bytes> decodeWithJbig2dec(const Bytes& stream, int& width, int& height) {
    const std::string in = tempPath("jb2.bin"), out = tempPath("jb2.pbm");
    writeFile(in, stream);
    // Removes a leftover output, so that a failed run can't pass off old rows as its result.
    std::remove(out.c_str());
    EXPECT_EQ(runCommand("jbig2dec -e -t pbm -o " + out + " " + in), 0);
    const Bytes pbm = readFile(out);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return readPbm(pbm, width, height);
}

std::vector<Bytes> roughenEdges(std::vector<Bytes> rows, int width, uint32_t seed) {
    Random random(seed);
    // Edges are judged on this untouched copy; otherwise a flipped pixel would change whether its
    // neighbours count as edges.
    const std::vector<Bytes> original = rows;
    const int height = int(rows.size());
    auto pixel = [&](int x, int y) {
        // Outside the page counts as white, so black pixels on the border are edges.
        return x >= 0 && y >= 0 && x < width && y < height &&
               (original[size_t(y)][size_t(x) >> 3] >> (7 - (x & 7)) & 1);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int own = pixel(x, y);
            const bool edge = pixel(x - 1, y) != own || pixel(x + 1, y) != own || pixel(x, y - 1) != own ||
                              pixel(x, y + 1) != own;
            // A number is drawn only for edge pixels, so the sequence of flips depends on the
            // picture as well as the seed.
            if (edge && random.next() % 8 == 0)
                rows[size_t(y)][size_t(x) >> 3] ^= uint8_t(0x80 >> (x & 7));
        }
    return rows;
}

double psnr(const Bytes& a, const Bytes& b) {
    // Buffers that can't be compared score 0, which fails a test asking for a minimum quality.
    if (a.size() != b.size() || a.empty())
        return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    // Identical buffers would divide by zero, so they get a fixed 99. For scale, a difference of 1
    // in every byte gives about 48.1.
    if (sum == 0)
        return 99;
    return 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

} // namespace kimgtest
