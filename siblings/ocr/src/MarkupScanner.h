#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kestrelocr {

// A start or end tag: its name in lower case and, for a start tag, its attributes with their values
// unescaped.
struct MarkupTag {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    bool selfClosing = false;

    // The value of an attribute (lower-case name); empty when absent.
    std::string Attribute(const std::string& attribute) const;
    // An element of HTML that never has content (br, meta, img...).
    bool IsVoid() const;
};

// Splits markup into tags and character data, one item at a time. Comments, declarations, processing
// instructions and the content of script and style are skipped; character references and the five
// named entities of XML (and &nbsp;) are unescaped in text and attribute values. Whatever does not make
// a tag is taken as text, so every input is read to its end in one pass.
class MarkupScanner {
public:
    struct Item {
        enum class Kind { StartTag, EndTag, Text } kind = Kind::Text;
        MarkupTag tag;
        std::string text;
    };

    explicit MarkupScanner(const std::string& markup) : markup_(markup) {}

    // False at the end of the markup.
    bool Next(Item& item);

private:
    bool ReadTag(size_t end, Item& item);
    void SkipTo(const char* terminator);
    void SkipPast(const char* terminator);

    const std::string& markup_;
    size_t at_ = 0;
    size_t nextClose_ = 0; // the first ">" after at_ (the size when there is none), once looked for
};

// Unescapes character references and entities; an unknown or malformed one stays as it is.
std::string UnescapeMarkup(const std::string& text);

} // namespace kestrelocr
