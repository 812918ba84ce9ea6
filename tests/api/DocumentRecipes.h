#pragma once

#include <kestrelpdf/kestrelpdf.h>

#include <functional>
#include <string>

// What a test puts into a writer between its creation and the end of the document.
using Pages = std::function<void(PdfWriter*)>;

void BlankPage(PdfWriter* writer);
// "Hello, World" in the test font, embedded as a subset.
void TextPage(PdfWriter* writer);
// A stroked and filled path of lines and a curve, in colour.
void PathPage(PdfWriter* writer);

// The document the configuration and the pages give, kept in memory (log messages recorded in
// HostMessages()) or written to path and read back.
std::string WriteInMemory(const std::string& config, const Pages& pages);
std::string WriteToFile(const std::string& config, const Pages& pages, const std::string& path);

// SOURCE_DATE_EPOCH set (or removed, for null) while the object lives; the old value comes back after.
class SourceDateEpoch {
public:
    explicit SourceDateEpoch(const char* value);
    ~SourceDateEpoch();
    SourceDateEpoch(const SourceDateEpoch&) = delete;
    SourceDateEpoch& operator=(const SourceDateEpoch&) = delete;

private:
    bool hadValue_ = false;
    std::string oldValue_;
};
