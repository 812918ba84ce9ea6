// Small hand-made PDF files for the cases no shipped file covers (scans, OCR layers, annotations).
#pragma once

#include <string>
#include <vector>

namespace readertest {

// Objects are numbered from 1 in the order they are added; object 1 must be the catalog.
class MiniPdf {
public:
    int Add(const std::string& body);
    // A stream object with the dictionary entries (without << >>) and the raw data.
    int AddStream(const std::string& entries, const std::string& data);
    std::vector<unsigned char> Bytes() const;

private:
    std::vector<std::string> objects_;
};

// One US-letter page with the content stream and the extra page entries given.
std::vector<unsigned char> OnePagePdf(const std::string& contents, const std::string& resources = "",
                                      const std::string& pageEntries = "",
                                      const std::string& extraObjects = "");

} // namespace readertest
