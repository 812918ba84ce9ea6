// Writes 1,000 pages of 50 lines of text in one face through the exports and prints pages per second,
// the file size, the size of the embedded program against the face, and the drawing time per glyph of
// the first and the last hundred pages (their ratio should stay near 1).
//   text_bench FONT_FILE [PAGES] [TEXT_KIND: latin|cjk|arabic|fallback]
// arabic lines are shaped; fallback lines are Latin with CJK characters the face lacks, drawn from the
// installed face that has them (the first page pays for the lookups, later pages find them cached).
#include <kestrelpdf/kestrelpdf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLinesPerPage = 50;

void IgnoreHostMessage(const char*, ...) {}

enum class TextKind { Latin, Cjk, Arabic, Fallback };

// Any unknown name, not just "latin", selects Latin without an error.
TextKind KindOf(const std::string& name) {
    if (name == "cjk")
        return TextKind::Cjk;
    if (name == "arabic")
        return TextKind::Arabic;
    return name == "fallback" ? TextKind::Fallback : TextKind::Latin;
}

// One line of about 60 characters; the lines vary so the fonts see many glyphs.
std::string LineText(TextKind kind, int line) {
    static const char* const kLatin[] = {"The quick brown fox jumps over the lazy dog, again and again. ",
                                         "Pack my box with five dozen liquor jugs; sphinx of black quartz. ",
                                         "Numbers 0123456789 and punctuation: (a), [b], {c} & \"quotes\". "};
    static const char* const kCjk[] = {"日本語の文章を書きます。漢字と仮名が混じっています。",
                                       "中文文本测试，包括常用汉字和标点符号。",
                                       "한국어 문장도 포함합니다. 한글과 띄어쓰기."};
    static const char* const kArabic[] = {"نص عربي للاختبار: الحروف تتصل ببعضها، والكلمات تقرأ من اليمين. ",
                                          "اللغة العربية جميلة، وفيها أرقام ١٢٣ وعلامات ترقيم (مثل هذه). ",
                                          "فارسی: این یک متن آزمایشی است که باید درست نمایش داده شود. "};
    static const char* const kFallback[] = {"Tokyo 東京 and Beijing 北京 are large cities of the east. ",
                                            "The word for mountain is 山 and for river it is 川 in print. ",
                                            "Kanji like 日本語 show up in Latin text now and then, too. "};
    // The index repeats every three lines and must not be negative. Callers that step through
    // three consecutive values see every text of a kind.
    switch (kind) {
    case TextKind::Cjk:
        return kCjk[line % 3];
    case TextKind::Arabic:
        return kArabic[line % 3];
    case TextKind::Fallback:
        return kFallback[line % 3];
    default:
        return kLatin[line % 3];
    }
}

// Stores the length instead of adding to it, so it is right when the document is handed over in
// one call.
void CollectSize(void* userData, const unsigned char*, size_t length) {
    *static_cast<size_t*>(userData) = length;
}

// Copies the bytes, so the string stays valid after the writer is released. Like CollectSize it
// replaces what an earlier call left.
void CollectBytes(void* userData, const unsigned char* bytes, size_t length) {
    static_cast<std::string*>(userData)->assign(reinterpret_cast<const char*>(bytes), length);
}

// Passes a failed search on as -1. Otherwise atol reads up to the first character that is not a
// digit.
long NumberAfter(const std::string& pdf, size_t position) {
    return position == std::string::npos ? -1 : std::atol(pdf.c_str() + position);
}

// Sizes of the font programs of an uncompressed file: Length1 of TrueType programs, and the length
// object of each CFF program's stream.
std::vector<long> ProgramSizes(const std::string& pdf) {
    std::vector<long> sizes;
    // The offset 9 is the length of the search key including its space, so the number starts right
    // there.
    for (size_t at = pdf.find("/Length1 "); at != std::string::npos; at = pdf.find("/Length1 ", at + 1))
        sizes.push_back(NumberAfter(pdf, at + 9));
    for (const char* subtype : {"/Type1C", "/CIDFontType0C"})
        for (size_t at = pdf.find(subtype); at != std::string::npos; at = pdf.find(subtype, at + 1)) {
            // The trailing space keeps this from matching /Length1. The search runs forward, so it
            // relies on /Length following the subtype in the dictionary.
            const size_t length = pdf.find("/Length ", at);
            // The length is taken as a reference: for "/Length 12 0 R" this reads object number
            // 12. The npos check stops the addition from wrapping round to a small, valid-looking
            // position.
            const long object = NumberAfter(pdf, length == std::string::npos ? length : length + 8);
            const size_t body = pdf.find("\n" + std::to_string(object) + " 0 obj");
            // For object 12 the match is a newline and "12 0 obj"; eight characters on is the j,
            // past both header numbers, so the next digit starts the value. This holds for object
            // numbers of up to five digits.
            const size_t value = body == std::string::npos ? body : pdf.find_first_of("0123456789", body + 8);
            sizes.push_back(NumberAfter(pdf, value == std::string::npos ? value : value));
        }
    return sizes;
}

// The glyphs of all the benchmark's lines on one page, written without stream compression.
std::vector<long> SubsetSizes(const std::string& font, TextKind kind) {
    int code = 0;
    // ProgramSizes searches the file as plain text, which is why this separate writer turns
    // compression off.
    PdfWriter* writer =
        PDFInitFromJsonString("{\"createOptions\": {\"compressStreams\": false}}", IgnoreHostMessage, &code);
    PdfPage* page = AddPdfPage(writer, 595, 842);
    // Three lines are enough, as LineText repeats after three.
    for (int line = 0; line < 3; ++line) {
        const std::string json = "{\"text\": \"" + LineText(kind, line) + "\"}";
        AddTextToPage(writer, page, json.c_str(), reinterpret_cast<const unsigned char*>(font.data()),
                      font.size(), "BenchFace");
    }
    EndWritePdfPage(writer, page);
    std::string pdf;
    GetPdfStream(writer, CollectBytes, &pdf);
    ReleasePdf(writer);
    return ProgramSizes(pdf);
}

std::string ReadBinary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). The four bytes of "a日" give
// 2. main uses this as its glyph count, so its time per glyph is strictly a time per character,
// spaces included.
size_t CodePoints(const std::string& utf8) {
    size_t count = 0;
    for (unsigned char byte : utf8)
        count += (byte & 0xC0) != 0x80;
    return count;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FONT_FILE [PAGES] [latin|cjk|arabic|fallback]\n", argv[0]);
        return 2;
    }
    const std::string font = ReadBinary(argv[1]);
    const int pages = argc > 2 ? std::atoi(argv[2]) : 1000;
    const TextKind kind = KindOf(argc > 3 ? argv[3] : "latin");
    int code = 0;
    PdfWriter* writer = PDFInitFromJsonString("{}", IgnoreHostMessage, &code);
    if (!writer || font.empty())
        return 1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(font.data());
    std::vector<double> secondsPerGlyph;
    double firstPageSeconds = 0;
    const Clock::time_point start = Clock::now();
    for (int p = 0; p < pages; ++p) {
        const Clock::time_point pageStart = Clock::now();
        size_t glyphs = 0;
        PdfPage* page = AddPdfPage(writer, 595, 842);
        for (int line = 0; line < kLinesPerPage; ++line) {
            // Adding the page number shifts the sequence, so page 0 starts with the first text and
            // page 1 with the second.
            const std::string text = LineText(kind, line + p);
            glyphs += CodePoints(text);
            const std::string json = "{\"text\": \"" + text + "\", \"fontSize\": 10, \"position\": [30, " +
                                     std::to_string(800 - 15 * line) + "]}";
            AddTextToPage(writer, page, json.c_str(), bytes, font.size(), "BenchFace");
        }
        EndWritePdfPage(writer, page);
        // Covers adding the page, its text and closing it, but not the final output of the
        // document.
        const double pageSeconds = std::chrono::duration<double>(Clock::now() - pageStart).count();
        if (p == 0)
            firstPageSeconds = pageSeconds;
        secondsPerGlyph.push_back(pageSeconds / glyphs);
    }
    size_t fileSize = 0;
    const int finished = GetPdfStream(writer, CollectSize, &fileSize);
    // The total also includes producing the document, so the mean page time printed below is more
    // than drawing alone.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ReleasePdf(writer);
    // At most half the pages, so the two windows never overlap: 1000 pages give 100, 50 give 25. A
    // single page gives 0, and the line with the ratio is then skipped, as it would divide by
    // zero.
    const size_t window = std::min<size_t>(100, secondsPerGlyph.size() / 2);
    double first = 0, last = 0;
    for (size_t i = 0; i < window; ++i) {
        first += secondsPerGlyph[i];
        // Walks back from the last page while the line above walks forward from the first.
        last += secondsPerGlyph[secondsPerGlyph.size() - 1 - i];
    }
    std::printf("face %s (%zu bytes), %d pages x %d lines, result %d\n", argv[1], font.size(), pages,
                kLinesPerPage, finished);
    std::printf("pages per second %.1f, file %zu bytes\n", pages / seconds, fileSize);
    if (window > 0)
        std::printf("drawing time per glyph: first %zu pages %.3f us, last %zu pages %.3f us, ratio %.2f\n",
                    window, first / window * 1e6, window, last / window * 1e6, last / first);
    std::printf("first page %.3f ms, mean page %.3f ms\n", firstPageSeconds * 1e3, seconds / pages * 1e3);
    // Runs after the timing with a writer of its own, so it does not affect the figures above.
    for (long size : SubsetSizes(font, kind))
        std::printf("embedded program %ld bytes, %.2f%% of the face\n", size, 100.0 * size / font.size());
    return finished == PDF_OK ? 0 : 1;
}
