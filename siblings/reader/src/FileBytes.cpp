#include "FileBytes.h"

#include "ReaderCodes.h"

#include <cstdio>
#include <memory>
#include <new>

namespace kpdfr {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

long FileLength(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return -1;
    }
    long length = std::ftell(file);
    return std::fseek(file, 0, SEEK_SET) == 0 ? length : -1;
}

} // namespace

int ReadWholeFile(const char* path, std::vector<unsigned char>& bytes) {
    if (path == nullptr) {
        return kInvalidArgument;
    }
    FileHandle file(std::fopen(path, "rb"));
    if (!file) {
        return kFileOpen;
    }
    long length = FileLength(file.get());
    if (length < 0) {
        return kFileOpen;
    }
    try {
        bytes.resize(static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    if (length > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        return kFileOpen;
    }
    return kOk;
}

int WriteWholeFile(const char* path, const unsigned char* bytes, size_t length) {
    if (path == nullptr) {
        return kInvalidArgument;
    }
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return kOutputFailed;
    }
    bool written = length == 0 || std::fwrite(bytes, 1, length, file) == length;
    bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path);
        return kOutputFailed;
    }
    return kOk;
}

} // namespace kpdfr
