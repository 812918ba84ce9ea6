/*
 * Produces the bilevel test page in a DIB buffer that starts out all white. Ghostscript's bitmap
 * is copied into it if that works; otherwise block shapes are drawn from a fixed seed. The
 * Ghostscript path leaves the buffer untouched on failure, so the fallback starts from a white
 * page.
 */
#include "TextPage.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace kimgbench {
namespace {

// The Ghostscript command repeats this size in its -g option, so the two must change together.
constexpr int kWidth = 2480, kHeight = 3508;

const char* kPostScript = R"(%!PS
/Times-Roman findfont 10.5 scalefont setfont
/line (The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs, 0123456789.) def
/y 790 def
{ y 50 lt { exit } if 54 y moveto line show /y y 13 sub def } loop
/Helvetica-Bold findfont 16 scalefont setfont 54 805 moveto (A page of print for the bilevel codecs) show
showpage
)";

void putLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

size_t stride() {
    // Rounds up to 32-bit units: 2480 pixels need 310 bytes and get 312.
    return (size_t(kWidth) + 31) / 32 * 4;
}

// The pixels start at 48, after the 40-byte header and two 4-byte colour entries.
std::vector<uint8_t> emptyDib() {
    std::vector<uint8_t> dib(48 + stride() * kHeight, 0);
    putLe32(dib, 0, 40);
    putLe32(dib, 4, kWidth);
    putLe32(dib, 8, kHeight);
    dib[12] = 1;
    dib[14] = 1;
    putLe32(dib, 24, 11811);
    putLe32(dib, 28, 11811);
    putLe32(dib, 32, 2);
    dib[40] = dib[41] = dib[42] = 255; // entry 0 white, entry 1 black
    return dib;
}

uint8_t* rowOf(std::vector<uint8_t>& dib, int y) {
    return dib.data() + 48 + size_t(kHeight - 1 - y) * stride();
}

bool renderWithGhostscript(std::vector<uint8_t>& dib) {
    const std::string base = "/tmp/kimg-bench-" + std::to_string(getpid());
    // The temporary stream closes at the end of the statement, so the script is on disk before the
    // command reads it.
    std::ofstream(base + ".ps") << kPostScript;
    const std::string command =
        "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pbmraw -r300 -g2480x3508 -sOutputFile=" + base + ".pbm " +
        base + ".ps >/dev/null 2>&1";
    const bool ok = std::system(command.c_str()) == 0;
    std::ifstream in(base + ".pbm", std::ios::binary);
    const std::string pbm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove((base + ".ps").c_str());
    std::remove((base + ".pbm").c_str());
    const size_t rowBytes = (kWidth + 7) / 8;
    // Counting back from the end finds the pixels whatever the header's length. For a short file
    // this wraps, but the next check returns before it is used.
    const size_t headerSize = pbm.size() - rowBytes * kHeight; // the header may carry a comment line
    if (!ok || pbm.size() < rowBytes * kHeight || pbm.compare(0, 2, "P4") != 0)
        return false;
    for (int y = 0; y < kHeight; ++y)
        std::copy(pbm.begin() + long(headerSize + size_t(y) * rowBytes),
                  pbm.begin() + long(headerSize + (size_t(y) + 1) * rowBytes), rowOf(dib, y));
    return true;
}

void drawSyntheticText(std::vector<uint8_t>& dib) {
    uint32_t state = 7;
    auto next = [&] { return state = state * 1103515245u + 12345u; };
    for (int line = 150; line + 30 < kHeight - 150; line += 54)
        for (int x = 150; x + 20 < kWidth - 150; x += 22) {
            if (next() % 7 == 0)
                continue;
            // The low 12 bits switch the blocks of a 3 by 4 grid on or off; gx = 7, gy = 15 tests
            // bit 1 * 4 + 2 = 6.
            const uint32_t shape = next();
            for (int gy = 0; gy < 28; ++gy)
                for (int gx = 0; gx < 18; ++gx)
                    if ((shape >> ((gx / 6) * 4 + gy / 7)) & 1)
                        rowOf(dib, line + gy)[(x + gx) / 8] |= uint8_t(0x80 >> ((x + gx) % 8));
        }
}

} // namespace

TextPage makeTextPage() {
    TextPage page;
    page.dib = emptyDib();
    page.rendered = renderWithGhostscript(page.dib);
    if (!page.rendered)
        drawSyntheticText(page.dib);
    return page;
}

} // namespace kimgbench
