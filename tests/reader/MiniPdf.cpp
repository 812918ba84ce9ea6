/*
 * Builds small PDF files in memory from object bodies, numbered from 1 in the order they are
 * added. Bytes writes them out, notes where each one starts and makes the cross-reference table
 * from that; its trailer names object 1 as root, so the catalog must be added first.
 */
#include "MiniPdf.h"

#include <cstdio>

namespace readertest {

int MiniPdf::Add(const std::string& body) {
    objects_.push_back(body);
    return static_cast<int>(objects_.size());
}

int MiniPdf::AddStream(const std::string& entries, const std::string& data) {
    return Add("<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
               "\nendstream");
}

void MiniPdf::Replace(int object, const std::string& body) {
    // at throws for a number that was never handed out, 0 included.
    objects_.at(static_cast<size_t>(object - 1)) = body;
}

void MiniPdf::MisplaceInTable(int object, size_t offset) {
    misplaced_[object] = offset;
}

std::vector<unsigned char> MiniPdf::Bytes() const {
    std::string file = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects_.size(); ++i) {
        offsets.push_back(file.size());
        file += std::to_string(i + 1) + " 0 obj\n" + objects_[i] + "\nendobj\n";
    }
    size_t xref = file.size();
    file += "xref\n0 " + std::to_string(objects_.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t i = 0; i < offsets.size(); ++i) {
        auto misplaced = misplaced_.find(static_cast<int>(i + 1));
        char entry[32];
        // Table entries have a fixed width of 20 bytes, line end included. A misplaced object
        // changes only here; its body stays put.
        std::snprintf(entry, sizeof(entry), "%010zu 00000 n \n",
                      misplaced == misplaced_.end() ? offsets[i] : misplaced->second);
        file += entry;
    }
    file += "trailer\n<< /Size " + std::to_string(objects_.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    return std::vector<unsigned char>(file.begin(), file.end());
}

std::vector<unsigned char> OnePagePdf(const OnePage& page) {
    MiniPdf pdf;
    pdf.Add("<< /Type /Catalog /Pages 2 0 R " + page.catalogEntries + " >>");
    pdf.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << " +
            page.resources + " >> " + page.pageEntries + " >>");
    pdf.AddStream("", page.contents);
    // Objects 1 to 4 are taken, so the first extra one is number 5 and is referred to as 5 0 R.
    for (const std::string& object : page.extraObjects) {
        pdf.Add(object);
    }
    return pdf.Bytes();
}

std::string TinyGreyImage() {
    // The explicit length 4 keeps the pixel data whole, as it starts with a zero byte that would
    // end a C string.
    return "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 "
           "/Length 4 >>\nstream\n" +
           std::string("\x00\xff\xff\x00", 4) + "\nendstream";
}

} // namespace readertest
