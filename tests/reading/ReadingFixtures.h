#pragma once

#include "PdfCheck.h"

#include <kestrelpdf/kestrelpdf.h>

#include <cstring>
#include <string>

// A real PDF that nobody here wrote (Debian's fonts-texgyre ships it).
inline const char* ForeignPdf() {
    return "/usr/share/doc/fonts-texgyre/qhv-info.pdf";
}

inline int PdfinfoPages(const std::string& path) {
    const std::string info = kpdftest::Run("pdfinfo " + kpdftest::Quote(path)).output;
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// What a host's source callback hands over: a path or bytes, allocated through the library.
struct SourceOf {
    std::string bytes;
    int result = 0;
    bool supply = true;
};

inline int SupplySource(void* userData, void** buffer, size_t* length, BufferAllocator allocator) {
    auto* source = static_cast<SourceOf*>(userData);
    if (source->supply) {
        if (allocator(buffer, source->bytes.size() + 1) != 0)
            return 1;
        std::memcpy(*buffer, source->bytes.data(), source->bytes.size());
        static_cast<char*>(*buffer)[source->bytes.size()] = '\0';
        *length = source->bytes.size();
    }
    return source->result;
}
