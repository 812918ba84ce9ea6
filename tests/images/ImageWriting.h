#pragma once

#include <kestrelpdf/kestrelpdf.h>

#include <string>
#include <vector>

namespace imagetest {

// The result of a writing call and the finished document, written to a file that passed the checkers.
struct Written {
    int result = -1;
    std::string bytes;
    std::string path; // inside folder
};

// Hands each buffer of a list to the library's allocator: DIBs, file paths or encoded bytes.
struct BufferSource {
    std::vector<std::string> buffers;
    int failAt = -1; // index whose request fails with failCode
    int failCode = 0;
    static int Supply(void* userData, void** buffer, size_t* size, BufferAllocator allocator,
                      unsigned int count, unsigned int index);
};

enum class Source { Dib, File, Stream };

// A memory writer with the configuration making pages from the buffers through CreatePageFromImage*.
Written MakePages(const std::string& folder, const char* config, const std::vector<std::string>& buffers,
                  Source source = Source::Dib);
// A page (400 x 400 unless said) with one placed image (AddDIBToPage, or AddImageToPage when encoded).
Written PlaceImage(const std::string& folder, const char* config, const char* placement,
                   const std::string& bytes, int compression, bool encoded, double pageWidth = 400,
                   double pageHeight = 400);

std::string AsString(const std::vector<uint8_t>& bytes);

} // namespace imagetest
