#pragma once

#include <optional>
#include <string>

namespace kestrel {

// The text in PDFDocEncoding; nullopt when a character has no code there (malformed UTF-8 included).
std::optional<std::string> PdfDocEncodingFromUTF8(const std::string& utf8);
// PDF text strings: PDFDocEncoding bytes when every character has one, else UTF-16BE after FE FF.
std::string PdfTextStringFromUTF8(const std::string& utf8);
// The reverse, for reading back what was stored.
std::string PdfTextStringToUTF8(const std::string& pdfText);

} // namespace kestrel
