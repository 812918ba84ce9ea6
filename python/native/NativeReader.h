// The reading exports, each one call with the GIL released by the caller: a document is named by a path
// or given as bytes, and rendered pages come back as top-down rows without padding.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kpdfpy {

// A PDF as the caller gave it: a UTF-8 path, or the bytes of the file.
struct PdfInput {
    bool isPath = true;
    std::string path;
    std::string_view bytes;
};

struct RenderedPage {
    int width = 0, height = 0, channels = 0;
    std::vector<unsigned char> pixels; // rows top-down; RGB or grey
};

std::pair<int, int> PageCount(const PdfInput& input, const char* password);
std::pair<int, int> Kind(const PdfInput& input, const char* password);
// The information JSON of the reading exports (with "pageCount"), read without rendering a page.
std::pair<int, std::string> Information(const PdfInput& input, const char* password);
std::pair<int, RenderedPage> Render(const PdfInput& input, const char* password, int pageIndex, double dpi,
                                    bool grey);
std::pair<int, std::string> Annotations(const PdfInput& input, const char* password, int pageIndex);
int Merge(const std::string& output, const std::vector<std::string>& inputs,
          const std::vector<std::optional<std::string>>& passwords);
int Split(const std::string& input, const char* password, int firstPage, int lastPage,
          const std::string& output);

} // namespace kpdfpy
