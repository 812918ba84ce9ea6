// 24-bit scans to JPEG pages through CreatePageFromImageDIB, against TurboJPEG compressing the same
// pixels alone; then bilevel scans to JBIG2 and G4 pages. Prints seconds, bytes and ratios.
//   bench_imaging_pages JPEG_SCAN... [--bilevel PBM...]
#include <kestrelimage.h>
#include <kestrelpdf/kestrelpdf.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the string on each call, so if several images are delivered the last one stays.
// Returning 0 reports success.
int KeepDib(void* userData, const unsigned char* bytes, size_t count) {
    static_cast<std::string*>(userData)->assign(reinterpret_cast<const char*>(bytes), count);
    return 0;
}

// The result is empty when the library delivers no image.
std::string DecodeToDib(const std::string& file) {
    std::string dib;
    loadMultiImageFromMem(reinterpret_cast<const unsigned char*>(file.data()), file.size(), &dib, nullptr,
                          KeepDib, nullptr, nullptr);
    return dib;
}

// Plays the host's part: it gets a buffer from the library's allocator, copies the DIB with this
// index into it and reports the size. A failed allocation is passed on as 1.
int Supply(void* userData, void** buffer, size_t* size, BufferAllocator allocator, unsigned int,
           unsigned int index) {
    const auto& dibs = *static_cast<const std::vector<std::string>*>(userData);
    if (allocator(buffer, dibs[index].size()) != 0)
        return 1;
    std::memcpy(*buffer, dibs[index].data(), dibs[index].size());
    *size = dibs[index].size();
    return 0;
}

void CountBytes(void* userData, const unsigned char*, size_t length) {
    *static_cast<size_t*>(userData) = length;
}

// Adds user and system time of the whole process, so work on encoder threads counts too. Only the
// difference between two calls is meaningful.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct PagesRun {
    double seconds = 0;
    size_t bytes = 0;
    double cpuSeconds = 0; // of all threads
};

// One memory writer making a page per DIB.
PagesRun MakePages(const std::vector<std::string>& dibs, const char* config) {
    int code = 0;
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    PdfWriter* writer = PDFInitFromJsonString(config, nullptr, &code);
    // The cast is needed only because the parameter is a plain void pointer; Supply turns it back
    // into a const vector.
    CreatePageFromImageDIB(writer, const_cast<std::vector<std::string>*>(&dibs), unsigned(dibs.size()),
                           Supply);
    size_t bytes = 0;
    GetPdfStream(writer, CountBytes, &bytes);
    // Releasing the writer is still inside both measurements, wall clock and CPU.
    ReleasePdf(writer);
    return {std::chrono::duration<double>(Clock::now() - start).count(), bytes, CpuSeconds() - cpuStart};
}

// TurboJPEG alone on the same rows: BGR, bottom-up, quality 80, 4:2:0, as the writer's encoder takes them.
double TurboJpegAlone(const std::vector<std::string>& dibs) {
    // Created before the clock starts, so setting up the compressor is not counted.
    tjhandle handle = tjInitCompress();
    const auto start = Clock::now();
    for (const std::string& dib : dibs) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(dib.data());
        int width = 0, height = 0;
        // Width and height sit at offsets 4 and 8 of the DIB header; memcpy reads them without
        // relying on alignment.
        std::memcpy(&width, bytes + 4, 4);
        std::memcpy(&height, bytes + 8, 4);
        // Row size rounded up to 32 bits: a width of 10 gives (240 + 31) / 32 * 4 = 32 bytes.
        const int pitch = (24 * width + 31) / 32 * 4;
        unsigned char* jpeg = nullptr;
        unsigned long jpegSize = 0;
        // The pixels are taken to start right after a 40-byte header, with no colour table, and a
        // positive height is expected. As jpeg is null, TurboJPEG allocates the output, hence the
        // tjFree for each page.
        tjCompress2(handle, bytes + 40, width, pitch, height, TJPF_BGR, &jpeg, &jpegSize, TJSAMP_420, 80,
                    TJFLAG_BOTTOMUP);
        tjFree(jpeg);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    tjDestroy(handle);
    return seconds;
}

int Discard(void*, const unsigned char*, size_t) {
    return 0;
}

volatile unsigned sink_ = 0; // keeps the copies of the hand-over from being optimised away

// The fastest of five runs: the first run of each also pays for page faults and cold caches, and the
// machine may be shared.
template <typename Run> double Fastest(Run run) {
    double best = 1e30;
    for (int i = 0; i < 5; ++i)
        best = std::min(best, run());
    return best;
}

// What the host pays to hand each bitmap over (the interface asks for a copy into the library's buffer).
double HandOverAlone(const std::vector<std::string>& dibs) {
    const auto start = Clock::now();
    for (const std::string& dib : dibs) {
        auto* buffer = static_cast<unsigned char*>(std::malloc(dib.size()));
        std::memcpy(buffer, dib.data(), dib.size());
        // Reading one byte of the copy into the volatile makes its contents matter, so the
        // allocation and memcpy have to happen.
        sink_ = sink_ + buffer[dib.size() / 2];
        std::free(buffer);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The image library's JPEG encoder alone, as the page path calls it.
double ImageLibraryAlone(const std::vector<std::string>& dibs) {
    const auto start = Clock::now();
    for (const std::string& dib : dibs)
        SaveDIBtoJPEG(reinterpret_cast<const unsigned char*>(dib.data()), dib.size(), 80, nullptr, Discard);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> colour, bilevel;
    bool bilevelInputs = false;
    for (int i = 1; i < argc; ++i) {
        // The switch holds for every argument after it; files named before it count as colour
        // scans.
        if (std::strcmp(argv[i], "--bilevel") == 0) {
            bilevelInputs = true;
            continue;
        }
        (bilevelInputs ? bilevel : colour).push_back(DecodeToDib(ReadFile(argv[i])));
    }
    if (!colour.empty()) {
        const double alone = Fastest([&] { return TurboJpegAlone(colour); });
        const double encoder = Fastest([&] { return ImageLibraryAlone(colour); });
        const double handOver = Fastest([&] { return HandOverAlone(colour); });
        size_t bytes = 0;
        // Fastest returns only the wall time, so the lambda keeps its own minimum. That way the
        // CPU time printed belongs to the same run as the pages time.
        double pagesCpu = 0, pagesBest = 1e30;
        const double pages = Fastest([&] {
            const PagesRun run = MakePages(colour, "{\"compression\": 5, \"quality\": 80}");
            bytes = run.bytes;
            if (run.seconds < pagesBest) {
                pagesBest = run.seconds;
                pagesCpu = run.cpuSeconds;
            }
            return run.seconds;
        });
        // Each ratio is shown as a surplus: 1.2 s of pages against 1.0 s alone prints +20 %. With
        // 0.1 s of hand-over taken off first, it would print +10 %.
        std::printf(
            "24-bit to JPEG, %zu pages: pages %.3f s, SaveDIBtoJPEG alone %.3f s, TurboJPEG alone %.3f s; "
            "pages over TurboJPEG %+.1f %%, over the image library %+.1f %%; without the host's hand-over "
            "(%.3f s) %+.1f %% over TurboJPEG; %zu bytes\n"
            "   CPU time of the pages (the encoder codes stripes of a page on up to 4 threads): %.3f s, "
            "%+.1f %% over TurboJPEG alone (one thread)\n",
            colour.size(), pages, encoder, alone, (pages / alone - 1) * 100, (pages / encoder - 1) * 100,
            handOver, ((pages - handOver) / alone - 1) * 100, bytes, pagesCpu, (pagesCpu / alone - 1) * 100);
    }
    if (!bilevel.empty()) {
        // Each format is run once here, not best of five, so these times vary more than those of
        // the colour part; the byte counts are the main result.
        const PagesRun jbig2 = MakePages(bilevel, "{\"compression\": 7}");
        const PagesRun g4 = MakePages(bilevel, "{\"compression\": 2}");
        const double n = double(bilevel.size());
        // A size ratio below 1 means that the JBIG2 document is the smaller one. The sizes are
        // those of whole PDF files, divided by the number of pages.
        std::printf("bilevel, %zu pages: JBIG2 %.3f s/page %.0f bytes/page; G4 %.3f s/page %.0f bytes/page; "
                    "JBIG2/G4 size %.3f\n",
                    bilevel.size(), jbig2.seconds / n, jbig2.bytes / n, g4.seconds / n, g4.bytes / n,
                    double(jbig2.bytes) / g4.bytes);
    }
    return 0;
}
