#pragma once

#include <kestrelpdf/kestrelpdf.h>

#include <string>
#include <vector>

namespace texttest {

// One AddTextToPage call: the item JSON, the font bytes (empty: none) and the font name.
struct TextItem {
    std::string json;
    std::string fontBytes;
    std::string fontName;
    int expected = PDF_OK;
};

struct WrittenDocument {
    int finishResult = -1;
    std::string bytes;
    std::string path; // the bytes in a file of the test's temporary folder
};

std::string ReadBinary(const std::string& path);
// A text item for the string at a position, in JSON.
std::string TextJson(const std::string& text, double x, double y, double size = 12,
                     const std::string& extraKeys = "");
// A memory writer, one page per list of items, finished. Every result is checked against the item's
// expectation and the file against the independent checkers.
WrittenDocument WriteTextPages(const std::vector<std::vector<TextItem>>& pages, const char* config = "{}");

std::string PdfToText(const std::string& path);
std::string MutoolText(const std::string& path);
// pdffonts rows: name, type, encoding, emb, sub, uni.
struct FontRow {
    std::string name, type;
    bool embedded = false, subset = false, unicode = false;
};
std::vector<FontRow> PdfFonts(const std::string& path);
// Numbers of the objects whose dictionary has the key.
std::vector<int> ObjectsWithKey(const std::string& pdfBytes, const std::string& key);

} // namespace texttest
