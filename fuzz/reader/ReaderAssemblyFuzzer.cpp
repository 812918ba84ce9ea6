// Feeds PDF bytes to splitting (every page into a new document, annotations and links carried
// along) and reads the annotations of the result back.
#include <kestrelpdf/kestrelpdfr.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxInput = 1 << 18;

// The splitter reads files; an in-memory file keeps the harness off the disk.
class MemoryFile {
public:
    MemoryFile(const uint8_t* data, size_t size) : fd_(memfd_create("reader-assembly", 0)) {
        if (fd_ >= 0 && write(fd_, data, size) != static_cast<ssize_t>(size)) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~MemoryFile() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

int KeepPdf(void* context, const unsigned char* bytes, size_t length) {
    static_cast<std::vector<unsigned char>*>(context)->assign(bytes, bytes + length);
    return 0;
}

volatile size_t gSink = 0;

void TouchText(void*, const char* text) {
    size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    gSink = gSink + length;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxInput) {
        return 0;
    }
    MemoryFile input(data, size);
    if (!input.ok()) {
        return 0;
    }
    std::vector<unsigned char> part;
    if (PdfFileSplit(input.path().c_str(), nullptr, 0, -1, &part, KeepPdf) == 0) {
        GetPdfAnnot(part.data(), static_cast<long long>(part.size()), -1, nullptr, TouchText, nullptr);
    }
    return 0;
}
