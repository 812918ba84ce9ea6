/*
 * Builds a one-page PDF around an embedded font and has external readers turn it into grey
 * pictures. MakeProbePdf lays out eight objects with fixed numbers, so references are plain
 * literals: 1 to 4 are the catalog, page tree, page and content, 5 to 7 come from FontObjects, and
 * 8 is the font stream. RenderWith runs a reader on the saved file, collects its picture and
 * messages, and returns empty bytes if the exit code or the messages show trouble.
 */
#include "PdfFontProbe.h"

#include "FontTestSupport.h"

#include <cstdio>
#include <filesystem>

namespace fonttest {

namespace {

constexpr int kFontSize = 36;
// Declared in the PDF as the width of every glyph, so the spacing is the same for both programs
// under comparison and the page width follows from the number of codes.
constexpr int kAdvance = 600;

// Decides both the shape of the font dictionaries and the code size: two bytes for CID fonts, one
// for simple fonts.
bool IsCid(ProbeFont::Kind kind) {
    return kind == ProbeFont::Kind::TrueTypeCid || kind == ProbeFont::Kind::CffCid ||
           kind == ProbeFont::Kind::OpenTypeCid;
}

std::string FontFileEntry(ProbeFont::Kind kind) {
    switch (kind) {
    case ProbeFont::Kind::TrueTypeCid:
        return "/FontFile2";
    case ProbeFont::Kind::Type1:
        return "/FontFile";
    // The remaining four kinds share this key; the /Subtype written by StreamDictionary tells them
    // apart.
    default:
        return "/FontFile3";
    }
}

std::string StreamDictionary(const ProbeFont& font) {
    std::string dict = "<< /Length " + std::to_string(font.program.size());
    switch (font.kind) {
    case ProbeFont::Kind::TrueTypeCid:
        // The stream is stored without a filter, so its decoded length equals the stored one.
        dict += " /Length1 " + std::to_string(font.program.size());
        break;
    case ProbeFont::Kind::CffCid:
        dict += " /Subtype /CIDFontType0C";
        break;
    case ProbeFont::Kind::OpenTypeCid:
    case ProbeFont::Kind::OpenTypeSimple:
        dict += " /Subtype /OpenType";
        break;
    case ProbeFont::Kind::Type1C:
        dict += " /Subtype /Type1C";
        break;
    case ProbeFont::Kind::Type1:
        for (int i = 0; i < 3; ++i) {
            dict += " /Length" + std::to_string(i + 1) + " " + std::to_string(font.type1Lengths[i]);
        }
        break;
    }
    return dict + " >>";
}

// Returns the bodies of objects 5, 6 and 7 in that order; MakeProbePdf relies on there being
// exactly three.
std::vector<std::string> FontObjects(const ProbeFont& font) {
    const std::string descriptor =
        "<< /Type /FontDescriptor /FontName /Probe /Flags 4 /FontBBox [-1000 -1000 "
        "2000 2000] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 " +
        FontFileEntry(font.kind) + " 8 0 R >>";
    if (IsCid(font.kind)) {
        std::string subtype = font.kind == ProbeFont::Kind::TrueTypeCid ? "/CIDFontType2" : "/CIDFontType0";
        // Makes a CID the glyph index directly. The CFF-based kinds go without this entry.
        std::string map = font.kind == ProbeFont::Kind::TrueTypeCid ? " /CIDToGIDMap /Identity" : "";
        return {
            "<< /Type /Font /Subtype /Type0 /BaseFont /Probe /Encoding /Identity-H /DescendantFonts [6 0 R] "
            ">>",
            "<< /Type /Font /Subtype " + subtype +
                " /BaseFont /Probe /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                "/FontDescriptor 7 0 R /DW " +
                std::to_string(kAdvance) + map + " >>",
            descriptor};
    }
    std::string widths;
    for (int i = 0; i < 256; ++i) {
        widths += std::to_string(kAdvance) + " ";
    }
    std::string differences;
    for (const auto& [code, name] : font.differences) {
        differences += std::to_string(code) + " /" + name + " ";
    }
    // A simple font has no descendant font, so an empty dictionary fills object 6 and the
    // descriptor keeps number 7.
    return {"<< /Type /Font /Subtype /Type1 /BaseFont /Probe /FirstChar 0 /LastChar 255 /Widths [" + widths +
                "] /Encoding << /Type /Encoding /Differences [" + differences +
                "] >> /FontDescriptor 7 0 R >>",
            "<< >>", descriptor};
}

std::string ShowText(const ProbeFont& font, const std::vector<uint16_t>& codes) {
    std::string hex = "<";
    char digits[8];
    for (uint16_t code : codes) {
        // Code 65 becomes 0041 in a CID font and 41 in a simple one. Codes of a simple font must
        // stay within 255 to keep to two digits.
        std::snprintf(digits, sizeof(digits), IsCid(font.kind) ? "%04X" : "%02X", code);
        hex += digits;
    }
    return "BT /F1 " + std::to_string(kFontSize) + " Tf 10 30 Td " + hex + "> Tj ET";
}

std::vector<uint8_t> ReadAndRemove(const std::string& path) {
    std::vector<uint8_t> bytes = ReadFile(path);
    std::filesystem::remove(path);
    return bytes;
}

// Reader messages about the page, leaving out the notice of Debian's MuPDF build that it lacks colour
// management, which it prints for every file.
std::string Complaints(const std::vector<uint8_t>& messages) {
    std::string text(messages.begin(), messages.end());
    std::string kept;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text.
        end = end == std::string::npos ? text.size() : end;
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.find("ICC support is not available") == std::string::npos) {
            kept += line + "\n";
        }
        start = end + 1;
    }
    return kept;
}

std::vector<uint8_t> RenderWith(const std::string& command, const std::string& output) {
    const std::string errors = output + ".err";
    // Standard output is dropped and the error stream is kept, since a message that Complaints
    // lets through counts as failure even with exit code 0.
    int status = RunCommand(command + " >/dev/null 2>'" + errors + "'");
    std::string complaints = Complaints(ReadAndRemove(errors));
    // Both files are read and removed before the status is judged, so a failed run is cleaned up
    // too.
    std::vector<uint8_t> picture = ReadAndRemove(output);
    if (status != 0 || !complaints.empty()) {
        std::fprintf(stderr, "%s: exit %d: %s\n", command.c_str(), status, complaints.c_str());
        return {};
    }
    return picture;
}

} // namespace

std::vector<uint8_t> MakeProbePdf(const ProbeFont& font, const std::vector<uint16_t>& codes) {
    // A margin of 10 on either side plus 21.6 points per code: 20 codes give 20 + 432 = 452.
    // Multiplying before dividing avoids rounding each advance down.
    const int width = 20 + static_cast<int>(codes.size()) * kFontSize * kAdvance / 1000;
    const std::string content = ShowText(font, codes);
    std::vector<std::string> fontObjects = FontObjects(font);
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) +
            " 100] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        fontObjects[0],
        fontObjects[1],
        fontObjects[2],
    };
    std::string pdf = "%PDF-1.6\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, since the xref table needs the byte where its
        // number begins.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // Object 8 is written outside the loop because its body is the raw font program; it starts
    // where the text so far ends.
    offsets.push_back(pdf.size());
    std::vector<uint8_t> bytes(pdf.begin(), pdf.end());
    std::string head = "8 0 obj\n" + StreamDictionary(font) + "\nstream\n";
    bytes.insert(bytes.end(), head.begin(), head.end());
    bytes.insert(bytes.end(), font.program.begin(), font.program.end());
    std::string tail = "\nendstream\nendobj\n";
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    const size_t xref = bytes.size();
    std::string table = "xref\n0 9\n0000000000 65535 f \n";
    char entry[32];
    for (size_t offset : offsets) {
        // An xref entry must be exactly 20 bytes, because readers find entries by multiplication.
        // The space before the newline completes that length.
        std::snprintf(entry, sizeof(entry), "%010zu 00000 n \n", offset);
        table += entry;
    }
    table += "trailer\n<< /Size 9 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    bytes.insert(bytes.end(), table.begin(), table.end());
    return bytes;
}

std::vector<uint8_t> RenderWithPoppler(const std::string& pdfPath) {
    // pdftoppm adds .pgm to the output name it is given, so the picture appears beside the PDF
    // with that ending.
    return RenderWith("pdftoppm -r 72 -gray -singlefile '" + pdfPath + "' '" + pdfPath + "'",
                      pdfPath + ".pgm");
}

std::vector<uint8_t> RenderWithMupdf(const std::string& pdfPath) {
    const std::string output = pdfPath + ".mupdf.pgm";
    return RenderWith("mutool draw -q -r 72 -c gray -o '" + output + "' '" + pdfPath + "' 1", output);
}

bool HasInk(const std::vector<uint8_t>& pgm) {
    // Skip the PGM header: three lines of text.
    size_t lines = 0;
    size_t i = 0;
    // With fewer than three newlines the header swallows all the bytes and the result is false.
    while (i < pgm.size() && lines < 3) {
        if (pgm[i++] == '\n') {
            ++lines;
        }
    }
    for (; i < pgm.size(); ++i) {
        if (pgm[i] < 128) {
            return true;
        }
    }
    return false;
}

} // namespace fonttest
