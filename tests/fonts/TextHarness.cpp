/*
 * Writes PDFs through the library's C interface and reads them back through outside programs, so
 * that tests can compare what was asked for with what other readers find. WriteTextPages collects
 * the finished bytes, saves them under a new name in one shared temporary folder and returns both.
 * The path goes to the functions that run command-line tools and parse what they print, the bytes
 * to the search by dictionary key. Failed writer calls are recorded as test failures and do not
 * stop the run.
 */
#include "TextHarness.h"

#include "PdfCheck.h"
#include "QpdfObjects.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace texttest {

namespace {

// assign replaces what the string held, so the document has to arrive in one call: after a second
// call only the later bytes would be left.
void Collect(void* userData, const unsigned char* bytes, size_t length) {
    static_cast<std::string*>(userData)->assign(reinterpret_cast<const char*>(bytes), length);
}

void IgnoreHostMessage(const char*, ...) {}

kpdftest::TempFolder& Folder() {
    static kpdftest::TempFolder folder;
    return folder;
}

std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    // Only quotes and backslashes are escaped, so a"b becomes "a\"b". Control characters pass
    // through unchanged, which JSON does not allow inside a string.
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

std::string ReadBinary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string TextJson(const std::string& text, double x, double y, double size, const std::string& extraKeys) {
    std::ostringstream json;
    // extraKeys follows the font size directly, so it has to start with its own comma.
    json << "{\"text\": " << JsonString(text) << ", \"position\": [" << x << ", " << y
         << "], \"fontSize\": " << size << extraKeys << "}";
    return json.str();
}

WrittenDocument WriteTextPages(const std::vector<std::vector<TextItem>>& pages, const char* config) {
    WrittenDocument document;
    int code = -1;
    PdfWriter* writer = PDFInitFromJsonString(config, IgnoreHostMessage, &code);
    EXPECT_EQ(code, PDF_OK);
    for (const std::vector<TextItem>& items : pages) {
        PdfPage* page = AddPdfPage(writer, 595, 842);
        for (const TextItem& item : items) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(item.fontBytes.data());
            EXPECT_EQ(AddTextToPage(writer, page, item.json.c_str(), item.fontBytes.empty() ? nullptr : bytes,
                                    item.fontBytes.size(), item.fontName.c_str()),
                      item.expected)
                << item.json << " in " << item.fontName;
        }
        EXPECT_EQ(EndWritePdfPage(writer, page), PDF_OK);
    }
    // The result is stored and not checked here, so a test can also ask for a document whose
    // finishing fails.
    document.finishResult = GetPdfStream(writer, Collect, &document.bytes);
    ReleasePdf(writer);
    // The counter lives as long as the process, so a second document of the same test does not
    // overwrite the first.
    static int counter = 0;
    document.path = Folder().Path("text" + std::to_string(++counter) + ".pdf");
    kpdftest::WriteFile(document.path, document.bytes);
    // Encrypted documents are checked by their tests, with the password.
    if (document.finishResult == PDF_OK && std::string(config).find("encryptOptions") == std::string::npos) {
        EXPECT_EQ(kpdftest::CheckPdf(document.path), "");
    }
    return document;
}

std::string PdfToText(const std::string& path) {
    return kpdftest::Run("pdftotext -enc UTF-8 -nopgbrk -raw " + kpdftest::Quote(path) + " -").output;
}

std::string MutoolText(const std::string& path) {
    // mutool's warnings come on the same output: only the page's text is kept.
    std::istringstream lines(kpdftest::Run("mutool draw -q -F txt -o - " + kpdftest::Quote(path)).output);
    std::string text, line;
    // getline drops the line end and the loop puts it back, so the last line kept ends with a
    // newline too.
    while (std::getline(lines, line))
        if (line.rfind("warning:", 0) != 0)
            text += line + "\n";
    return text;
}

std::vector<FontRow> PdfFonts(const std::string& path) {
    std::istringstream lines(kpdftest::Run("pdffonts " + kpdftest::Quote(path)).output);
    std::vector<FontRow> rows;
    std::string line;
    int skipped = 0;
    while (std::getline(lines, line)) {
        // The first two lines are the column titles and the rule below them. A document without
        // fonts gives no rows.
        if (skipped < 2) {
            ++skipped;
            continue;
        }
        // Columns are fixed-width: name 37, type 17, encoding 17, emb 4, sub 4, uni 4.
        FontRow row;
        std::istringstream fields(line);
        fields >> row.name;
        // The length is tested first because substr throws when it starts past the end; a short
        // line leaves the field empty or false.
        row.type = line.size() > 53 ? line.substr(37, 17) : "";
        // For a blank type find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
        // string is erased.
        row.type.erase(row.type.find_last_not_of(' ') + 1);
        row.embedded = line.size() > 74 && line.substr(72, 3) == "yes";
        row.subset = line.size() > 78 && line.substr(76, 3) == "yes";
        row.unicode = line.size() > 82 && line.substr(80, 3) == "yes";
        rows.push_back(row);
    }
    return rows;
}

std::vector<int> ObjectsWithKey(const std::string& pdfBytes, const std::string& key) {
    // qpdf's JSON lists each object once; a key of a dictionary appears as "/Key".
    std::vector<int> ids;
    QpdfObjects objects(pdfBytes);
    // Only object numbers 1 to 1999 of generation 0 are tried, so the ids come back in ascending
    // order.
    for (int id = 1; id < 2000; ++id) {
        const Json::Value& object = objects.Object(std::to_string(id) + " 0 R");
        if (object.isObject() && object.isMember("/" + key))
            ids.push_back(id);
    }
    return ids;
}

} // namespace texttest
