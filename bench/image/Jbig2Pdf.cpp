/*
 * Assembles a small PDF in one string: catalog, page tree, page, image and page content, then the
 * globals stream if there is one. Each object's offset is noted just before it is appended, and
 * its number is the count of offsets so far. The calls must therefore stay in the order that the
 * written-out references, such as 4 0 R and 6 0 R, expect. The offsets finally fill the
 * cross-reference table.
 */
#include "Jbig2Pdf.h"

#include <cstdio>
#include <string>

namespace kimgbench {

std::vector<uint8_t> pdfWithJbig2Image(const std::vector<uint8_t>& jbig2, int width, int height,
                                       const std::vector<uint8_t>& globals) {
    std::string pdf = "%PDF-1.5\n";
    std::vector<size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    auto stream = [](const std::string& keys, const std::vector<uint8_t>& bytes) {
        return "<< " + keys + " /Length " + std::to_string(bytes.size()) + " >>\nstream\n" +
               std::string(bytes.begin(), bytes.end()) + "\nendstream";
    };
    const std::string size = std::to_string(width) + " " + std::to_string(height);
    // An image fills the unit square, so this matrix stretches it to width by height points.
    const std::string content =
        "q " + std::to_string(width) + " 0 0 " + std::to_string(height) + " 0 0 cm /Im1 Do Q";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + size +
           "] /Resources << /XObject << /Im1 4 0 R >> >> /Contents 5 0 R >>");
    object(stream("/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                      std::to_string(height) +
                      " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode" +
                      (globals.empty() ? "" : " /DecodeParms << /JBIG2Globals 6 0 R >>"),
                  jbig2));
    object(stream("", std::vector<uint8_t>(content.begin(), content.end())));
    if (!globals.empty())
        object(stream("", globals));
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        // An entry must be exactly 20 bytes: 10 digits, 5 digits, the letter, two separating
        // spaces and a two-byte line end. One more byte holds the terminator.
        char entry[21];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return std::vector<uint8_t>(pdf.begin(), pdf.end());
}

} // namespace kimgbench
