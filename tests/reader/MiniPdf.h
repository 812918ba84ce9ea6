// Small hand-made PDF files for the cases no shipped file covers (scans, OCR layers, annotations).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace readertest {

// Objects are numbered from 1 in the order they are added; object 1 must be the catalog.
class MiniPdf {
public:
    int Add(const std::string& body);
    // A stream object with the dictionary entries (without << >>) and the raw data.
    int AddStream(const std::string& entries, const std::string& data);
    // Replaces the body of an object added before (for objects that name later ones).
    void Replace(int object, const std::string& body);
    // The cross-reference table gives the object this offset instead of its own.
    void MisplaceInTable(int object, size_t offset);
    std::vector<unsigned char> Bytes() const;

private:
    std::vector<std::string> objects_;
    std::map<int, size_t> misplaced_;
};

// One US-letter page: objects 1 catalog, 2 pages, 3 page, 4 contents, then the extra objects
// from 5 on (full object bodies, streams included).
struct OnePage {
    std::string contents;
    std::string resources;      // inside << >>
    std::string pageEntries;    // extra page dictionary entries
    std::string catalogEntries; // extra catalog entries
    std::vector<std::string> extraObjects;
};
std::vector<unsigned char> OnePagePdf(const OnePage& page);

// An image XObject body: a 2 x 2 grey picture.
std::string TinyGreyImage();

} // namespace readertest
