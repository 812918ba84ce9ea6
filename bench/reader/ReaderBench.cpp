// Times the reader library on one file: pages rendered per second, and one merge.
// Usage: reader_bench FILE.pdf DPI PAGES MERGE_WITH.pdf
// Prints "render_pages_per_second N" and "merge_seconds S" for compare.sh.
#include <kestrelpdf/kestrelpdfr.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Handed to the library as user data, so CountPage can update it and main can read the total
// afterwards.
struct RenderCount {
    int pages = 0;
    int limit = 0;
};

int CountPage(void* userData, const unsigned char*, int, int, int, int, int, int) {
    auto* count = static_cast<RenderCount*>(userData);
    // Counts first, then compares: a limit of 3 returns 0, 0, 1, and a limit of 0 returns 1 on the
    // first page.
    return ++count->pages >= count->limit ? 1 : 0;
}

// Drops the merged bytes, so the merge time includes no writing of the output by this program.
int IgnoreFile(void*, const unsigned char*, size_t) {
    return 0;
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FILE.pdf DPI PAGES MERGE_WITH.pdf\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    // The file is loaded before the clock starts, which keeps disk reading out of the render time.
    std::vector<unsigned char> pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RenderCount count{0, std::atoi(argv[3])};
    Clock::time_point start = Clock::now();
    int code = ReadAllPdfStreamPageToImageEx(pdf.data(), static_cast<int>(pdf.size()), std::atof(argv[2]), 24,
                                             nullptr, &count, CountPage);
    double renderSeconds = SecondsSince(start);
    const char* inputs[] = {argv[1], argv[4]};
    // Restarts the clock so that the merge is timed by itself.
    start = Clock::now();
    int mergeCode = PdfFilesMerge(inputs, nullptr, 2, nullptr, IgnoreFile);
    double mergeSeconds = SecondsSince(start);
    if (code != 0 || mergeCode != 0) {
        std::fprintf(stderr, "render %d, merge %d\n", code, mergeCode);
        return 1;
    }
    // The rate uses the pages actually delivered, which may be fewer than PAGES for a short file.
    std::printf("render_pages_per_second %.2f\nmerge_seconds %.3f\n", count.pages / renderSeconds,
                mergeSeconds);
    return 0;
}
