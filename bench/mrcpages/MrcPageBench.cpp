// Writes one scan as a one-page PDF through the library's public interface and times the whole page
// (for a layered page: loading the compressor, clustering, encoding the layers, writing the file).
//
//   mrcpage_bench SCAN.ppm|SCAN.pgm OUT.pdf CONFIG_JSON [repeats] [dpi]
//
// CONFIG_JSON is the writer's configuration, e.g. {"docCompressor": {"enabled": true}} for a layered
// page or {"compression": 5, "quality": 80} for a plain JPEG page. Prints "BYTES SECONDS" (the best
// of the repeats) or fails with the library's code and the compressor's error text.
#include "NetpbmImage.h"
#include "PackedDib.h"

#include <kestrelpdf/kestrelpdf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Hands the same bitmap to the writer for its single page; the library frees its copy.
int SupplyBitmap(void* userData, void** buffer, size_t* size, BufferAllocator allocator, unsigned int,
                 unsigned int) {
    const auto* dib = static_cast<const std::vector<uint8_t>*>(userData);
    const int result = allocator(buffer, dib->size());
    if (result != 0) {
        return result;
    }
    std::memcpy(*buffer, dib->data(), dib->size());
    *size = dib->size();
    return 0;
}

// One page written to path; the writer's code, with the compressor's text when it failed.
int WritePage(const std::vector<uint8_t>& dib, const char* config, const char* path) {
    int result = 0;
    PdfWriter* writer = PDFInitForFileFromJsonString(config, path, nullptr, &result);
    if (writer == nullptr) {
        return result;
    }
    result = CreatePageFromImageDIB(writer, const_cast<std::vector<uint8_t>*>(&dib), 1, &SupplyBitmap);
    if (result != 0) {
        std::fprintf(stderr, "page failed with %d: %s\n", result, GetColourClusterErrorString(writer));
    } else {
        result = EndPdfFile(writer);
    }
    ReleasePdf(writer);
    return result;
}

long long FileBytes(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s SCAN.ppm|SCAN.pgm OUT.pdf CONFIG_JSON [repeats] [dpi]\n", argv[0]);
        return 2;
    }
    const int repeats = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
    const int dpi = argc > 5 ? std::max(1, std::atoi(argv[5])) : 300;
    NetpbmImage scan;
    if (!ReadNetpbm(argv[1], scan)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<uint8_t> dib = MakePackedDib(scan, dpi);
    double best = 1e9;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const int result = WritePage(dib, argv[3], argv[2]);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result != 0) {
            return 1;
        }
        best = std::min(best, seconds);
    }
    std::printf("%lld %.3f\n", FileBytes(argv[2]), best);
    return 0;
}
