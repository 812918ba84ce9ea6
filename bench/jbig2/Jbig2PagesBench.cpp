// The library's JBIG2 encoder on bilevel pages, for run.sh:
//
//   jbig2_pages encode IN.pbm OUT.jb2 [REPEATS [lossy]]          prints bytes and the best milliseconds
//   jbig2_pages same A.pbm B.pbm                                 prints the differing pixels (0: exit 0)
//   jbig2_pages pdf IN.jb2 WIDTH HEIGHT OUT.pdf                  the stream as a page, one pixel a point
//   jbig2_pages g4 IN.tif                                        bytes of the coded strips of a TIFF
#include "Jbig2Pdf.h"
#include "PbmFile.h"
#include "kestrelimage.h"

#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Returning 1 lets callers hand the result straight back as the exit code. The message goes to
// stderr, so stdout carries only figures.
int Fail(const std::string& what) {
    std::fprintf(stderr, "jbig2_pages: %s\n", what.c_str());
    return 1;
}

// Callback for the encoder; `user` is the Bytes vector that Encode passes beside it. Each call
// replaces the contents, so repeated runs do not pile up their output.
int Keep(void* user, const unsigned char* bytes, size_t count) {
    static_cast<Bytes*>(user)->assign(bytes, bytes + count);
    return 0;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

int Encode(int argc, char** argv) {
    // argv[0] is the program and argv[1] the command, so operands start at 2.
    const int at = 2;
    if (argc - at < 2)
        return Fail("usage: encode IN.pbm OUT.jb2 [REPEATS [lossy]]");
    // "lossy" counts only as the fourth operand, so REPEATS has to be given before it.
    const int options = argc - at > 3 && std::string(argv[at + 3]) == "lossy" ? KIMG_JBIG2_PERCEPTUAL : 0;
    PbmFile pbm;
    if (!ReadPbm(argv[at], pbm))
        return Fail(std::string("cannot read ") + argv[at]);
    // atoi gives 0 for text that is no number; raising it to 1 makes the loop run at least once,
    // so `best` holds a measured time.
    const int repeats = argc - at > 2 ? std::max(1, std::atoi(argv[at + 2])) : 1;
    Bytes coded;
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const int code = SaveBWImageToJBig2(pbm.rows.data(), pbm.width, pbm.height, int(pbm.stride()), 1,
                                            options, 300, 300, &coded, Keep);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (code != 0)
            return Fail("the encoder returned " + std::to_string(code));
        // Other load on the machine can only lengthen a run, so the shortest one is the steadiest
        // figure to compare.
        best = std::min(best, took.count());
    }
    if (!WriteFile(argv[at + 1], coded))
        return Fail(std::string("cannot write ") + argv[at + 1]);
    std::printf("%zu %.2f\n", coded.size(), best);
    return 0;
}

// Uses argv[2] and argv[3] unchecked, relying on main to have tested argc.
int Same(char** argv) {
    PbmFile a, b;
    if (!ReadPbm(argv[2], a) || !ReadPbm(argv[3], b))
        return Fail("cannot read the bitmaps");
    const long long differing = DifferingPixels(a, b);
    std::printf("%lld\n", differing);
    // Bitmaps of different sizes count as -1, which also exits with 1.
    return differing == 0 ? 0 : 1;
}

int Pdf(char** argv) {
    std::ifstream in(argv[2], std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that
    // cannot be opened leaves the vector empty, just as an empty file does.
    const Bytes stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (stream.empty())
        return Fail(std::string("cannot read ") + argv[2]);
    const Bytes pdf = kimgbench::pdfWithJbig2Image(stream, std::atoi(argv[3]), std::atoi(argv[4]));
    return WriteFile(argv[5], pdf) ? 0 : Fail(std::string("cannot write ") + argv[5]);
}

int Group4Bytes(char** argv) {
    TIFF* tiff = TIFFOpen(argv[2], "r");
    if (!tiff)
        return Fail(std::string("cannot read ") + argv[2]);
    // Sums the strip sizes as stored, without decoding; the header and tags are left out.
    unsigned long long bytes = 0;
    for (tstrip_t strip = 0; strip < TIFFNumberOfStrips(tiff); ++strip)
        bytes += TIFFRawStripSize(tiff, strip);
    TIFFClose(tiff);
    std::printf("%llu\n", bytes);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    // Encode checks its own operand count because two are optional; the other commands need an
    // exact count here.
    if (command == "encode")
        return Encode(argc, argv);
    if (command == "same" && argc == 4)
        return Same(argv);
    if (command == "pdf" && argc == 6)
        return Pdf(argv);
    if (command == "g4" && argc == 3)
        return Group4Bytes(argv);
    return Fail("usage: jbig2_pages encode|same|pdf|g4 ARGS");
}
