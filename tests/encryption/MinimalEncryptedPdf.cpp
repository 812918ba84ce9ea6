/*
 * Builds a small encrypted one-page PDF around a given EncryptionHelper. PdfBuilder collects
 * numbered objects and their offsets, then writes the cross-reference table and trailer.
 * MinimalEncryptedPdf adds six objects in a fixed order, encrypting the page content and the title
 * under the numbers those objects will get. The helper must already be started, with the same file
 * identifier as the one passed in.
 */
#include "MinimalEncryptedPdf.h"

#include <cstdio>
#include <vector>

#include "TestSupport.h"

namespace kestrel::test {

const char* const kMinimalPdfTitle = "Encrypted title (with parentheses)";
const char* const kMinimalPdfContent = "0 0 1 rg 20 20 160 160 re f\n";

namespace {

class PdfBuilder {
public:
    explicit PdfBuilder(const std::string& version) {
        // The comment line of bytes above 127 marks the file as binary for programs that transfer
        // or inspect it.
        text_ = "%PDF-" + version + "\r\n%\xE2\xE3\xCF\xD3\r\n";
    }

    void Object(const std::string& body) {
        // The offset is taken before the text is added, so it points at the object's number.
        // Numbers follow the order of calls, starting at 1.
        offsets_.push_back(text_.size());
        text_ += std::to_string(offsets_.size()) + " 0 obj\r\n" + body + "\r\nendobj\r\n";
    }

    std::string Finish(const std::string& trailerEntries) {
        const size_t xrefOffset = text_.size();
        // The count includes the free entry 0: six objects give "0 7".
        text_ += "xref\r\n0 " + std::to_string(offsets_.size() + 1) + "\r\n0000000000 65535 f\r\n";
        // A table entry is exactly 20 bytes with its line end, plus one for the closing null.
        char entry[21];
        for (size_t offset : offsets_) {
            std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", offset);
            text_ += entry;
        }
        text_ += "trailer\r\n<< /Size " + std::to_string(offsets_.size() + 1) + " " + trailerEntries +
                 " >>\r\nstartxref\r\n" + std::to_string(xrefOffset) + "\r\n%%EOF\r\n";
        return text_;
    }

private:
    std::string text_;
    std::vector<size_t> offsets_;
};

std::string EncryptDictionary(const EncryptDictionaryValues& values) {
    std::string body = "<< /Filter /Standard /V " + std::to_string(values.V);
    if (values.lengthBits != 0) {
        body += " /Length " + std::to_string(values.lengthBits);
    }
    // Hex strings spare the raw bytes of O and U any escaping.
    body += " /R " + std::to_string(values.R) + " /O <" + ToHex(values.O) + "> /U <" + ToHex(values.U) +
            "> /P " + std::to_string(values.P) + " /EncryptMetadata true";
    if (values.aes) {
        body += " /CF << /StdCF << /Type /CryptFilter /CFM /AESV2 /AuthEvent /DocOpen /Length 128 >> >>"
                " /StmF /StdCF /StrF /StdCF";
    }
    return body + " >>";
}

} // namespace

std::string MinimalEncryptedPdf(EncryptionHelper& helper, const std::string& pdfVersion,
                                const std::string& fileIdentifier) {
    PdfBuilder pdf(pdfVersion);
    pdf.Object("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << >> >>");

    // Must be the number the builder gives the content object below, since the key depends on it;
    // a mismatch makes the page unreadable.
    helper.EnterObject(4, 0);
    MemoryWriter content;
    {
        auto stream = helper.CreateEncryptionStream(content);
        const std::string plain = kMinimalPdfContent;
        stream->Write(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
    }
    helper.LeaveObject();
    // Length counts the encrypted bytes: the 28 plain bytes stay 28 with RC4 but become 16 + 32 =
    // 48 with AES. The inner scope above has closed the stream, so its last block is included.
    pdf.Object("<< /Length " + std::to_string(content.Bytes().size()) + " >>\r\nstream\r\n" +
               content.Bytes() + "\r\nendstream");

    helper.EnterObject(5, 0);
    pdf.Object("<< /Title <" + ToHex(helper.EncryptStringBytes(kMinimalPdfTitle)) + "> >>");
    helper.LeaveObject();

    // Added after leaving object 5, and its strings are not encrypted: a reader needs O and U in
    // plain form to work out the key.
    pdf.Object(EncryptDictionary(helper.DictionaryValues()));
    const std::string id = "<" + ToHex(fileIdentifier) + ">";
    return pdf.Finish("/Root 1 0 R /Info 5 0 R /Encrypt 6 0 R /ID [" + id + " " + id + "]");
}

} // namespace kestrel::test
