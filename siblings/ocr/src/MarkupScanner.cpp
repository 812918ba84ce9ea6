/*
 * Reads markup leniently with one cursor, at_, that moves only forward. Each call of Next passes
 * over what is skipped and returns at the first run of text, CDATA section or tag, leaving at_
 * just behind what it used. ReadTag parses a tag between two known positions without moving the
 * cursor, so a failed attempt can still be taken as text. The scanner holds a reference to the
 * markup, which must outlive it and stay unchanged while it is read.
 */
#include "MarkupScanner.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <utf8.h>

namespace kestrelocr {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

std::string Lower(std::string text) {
    // The lambda takes unsigned char because tolower is undefined for the negative values a plain
    // char can have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Zero, surrogates and codes past the end of Unicode become U+FFFD. The last two matter for more
// than looks: utf8::append throws on an invalid code point.
void AppendUtf8(std::string& out, unsigned long code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    utf8::append(static_cast<uint32_t>(code), std::back_inserter(out));
}

// The character a reference between & and ; stands for; false when it is not one.
bool Unescape(const std::string& name, std::string& out) {
    static const std::pair<const char*, const char*> kNamed[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
    for (const auto& [entity, text] : kNamed)
        if (name == entity) {
            out += text;
            return true;
        }
    // Ten characters leave at most nine decimal digits, or eight hexadecimal ones after "#x", so
    // the value fits in 32 bits and strtoul cannot overflow.
    if (name.size() < 2 || name[0] != '#' || name.size() > 10)
        return false;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string digits = name.substr(hex ? 2 : 1);
    // Every digit is checked first, as strtoul itself would accept a sign or leading space and
    // stop quietly at a bad character.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [hex](unsigned char c) {
            return hex ? std::isxdigit(c) != 0 : std::isdigit(c) != 0;
        }))
        return false;
    AppendUtf8(out, std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10));
    return true;
}

} // namespace

// Works in a single pass and does not look again at what it wrote, so "&amp;lt;" gives "&lt;" and
// not "<". After an ampersand that starts no reference, the search goes on at the very next
// character: "&&lt;" gives "&<".
std::string UnescapeMarkup(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t end = text[at] == '&' ? text.find(';', at) : std::string::npos;
        if (end != std::string::npos && end - at <= 12 && Unescape(text.substr(at + 1, end - at - 1), out)) {
            at = end + 1;
            continue;
        }
        out += text[at++];
    }
    return out;
}

// The first of several attributes with the same name wins. An attribute present without a value
// also gives an empty string, so the result does not tell it from an absent one.
std::string MarkupTag::Attribute(const std::string& attribute) const {
    for (const auto& [name, value] : attributes)
        if (name == attribute)
            return value;
    return {};
}

// The comparison is exact and relies on ReadTag having put the name in lower case.
bool MarkupTag::IsVoid() const {
    static const char* const kVoid[] = {"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                        "input", "link", "meta", "param", "source", "track", "wbr"};
    return std::any_of(std::begin(kVoid), std::end(kVoid), [this](const char* tag) { return name == tag; });
}

// Stops in front of the terminator, where SkipPast stops behind it; both go to the end of the
// markup when there is none.
void MarkupScanner::SkipTo(const char* terminator) {
    const size_t found = markup_.find(terminator, at_);
    at_ = found == std::string::npos ? markup_.size() : found;
}

void MarkupScanner::SkipPast(const char* terminator) {
    const size_t found = markup_.find(terminator, at_);
    at_ = found == std::string::npos ? markup_.size() : found + std::strlen(terminator);
}

// The tag from at_ (its '<') to end (its '>'); false when it is not a tag.
bool MarkupScanner::ReadTag(size_t end, Item& item) {
    size_t at = at_ + 1;
    const bool closing = markup_[at] == '/';
    at += closing ? 1 : 0;
    const size_t nameStart = at;
    while (at < end && (std::isalnum(static_cast<unsigned char>(markup_[at])) || markup_[at] == ':' ||
                        markup_[at] == '-' || markup_[at] == '_'))
        ++at;
    // A name has to start with a letter, so "<3" and "< b" are no tags. Nothing has been written
    // to item by this point.
    if (at == nameStart || !std::isalpha(static_cast<unsigned char>(markup_[nameStart])))
        return false;
    item = Item();
    item.kind = closing ? Item::Kind::EndTag : Item::Kind::StartTag;
    item.tag.name = Lower(markup_.substr(nameStart, at - nameStart));
    item.tag.selfClosing = end > at_ + 1 && markup_[end - 1] == '/';
    while (!closing && at < end) {
        // Slashes are passed over like spaces, so the one in "<br />" does not become an
        // attribute.
        while (at < end && (IsSpace(markup_[at]) || markup_[at] == '/'))
            ++at;
        const size_t attributeStart = at;
        while (at < end && !IsSpace(markup_[at]) && markup_[at] != '=' && markup_[at] != '/')
            ++at;
        // No name can be read here, as at the end of the tag or before a stray "=". Leaving the
        // loop is what keeps it from running for ever, and the attributes read so far are kept.
        if (at == attributeStart)
            break;
        std::string name = Lower(markup_.substr(attributeStart, at - attributeStart));
        while (at < end && IsSpace(markup_[at]))
            ++at;
        std::string value;
        // An attribute without "=" keeps an empty value.
        if (at < end && markup_[at] == '=') {
            ++at;
            while (at < end && IsSpace(markup_[at]))
                ++at;
            if (at < end && (markup_[at] == '"' || markup_[at] == '\'')) {
                const char quote = markup_[at++];
                size_t close = markup_.find(quote, at);
                // A quote that does not close before end gives a value that runs up to end.
                if (close == std::string::npos || close > end)
                    close = end;
                value = markup_.substr(at, close - at);
                at = std::min(close + 1, end);
            } else {
                const size_t valueStart = at;
                while (at < end && !IsSpace(markup_[at]))
                    ++at;
                value = markup_.substr(valueStart, at - valueStart);
            }
        }
        item.tag.attributes.emplace_back(std::move(name), UnescapeMarkup(value));
    }
    return true;
}

bool MarkupScanner::Next(Item& item) {
    while (at_ < markup_.size()) {
        if (markup_[at_] != '<') {
            size_t next = markup_.find('<', at_ + 1);
            if (next == std::string::npos)
                next = markup_.size();
            item = Item();
            item.text = UnescapeMarkup(markup_.substr(at_, next - at_));
            at_ = next;
            return true;
        }
        // Comments and CDATA are tested before the general "<!" case below, which stops at the
        // first ">" and would end inside a comment that holds a tag.
        if (markup_.compare(at_, 4, "<!--") == 0) {
            at_ += 4;
            SkipPast("-->");
            continue;
        }
        if (markup_.compare(at_, 9, "<![CDATA[") == 0) {
            const size_t start = at_ + 9;
            at_ = start;
            SkipPast("]]>");
            item = Item();
            // CDATA is taken as it stands, without unescaping. SkipPast has moved at_ behind
            // "]]>", which is cut off again below; a section that is never closed has no such
            // ending and runs to the end of the markup.
            item.text = markup_.substr(start, std::min(at_, markup_.size()) - start);
            if (item.text.size() >= 3 && item.text.compare(item.text.size() - 3, 3, "]]>") == 0)
                item.text.resize(item.text.size() - 3);
            return true;
        }
        if (at_ + 1 < markup_.size() && (markup_[at_ + 1] == '!' || markup_[at_ + 1] == '?')) {
            SkipPast(">");
            continue;
        }
        // The next '>' is looked for once however many '<' come before it.
        if (nextClose_ <= at_)
            nextClose_ = std::min(markup_.find('>', at_), markup_.size());
        const size_t end = nextClose_;
        // Only the "<" itself is returned and the scan resumes behind it, so "a < b" comes out as
        // three text items: "a ", "<" and " b". Callers have to join text items that follow each
        // other.
        if (end == markup_.size() || !ReadTag(end, item)) {
            // A '<' that opens no tag is text.
            item = Item();
            item.text = "<";
            ++at_;
            return true;
        }
        at_ = end + 1;
        // The content of these elements may hold "<" that opens no tag. The cursor stops on the
        // closing tag it finds, so the next call returns that as an EndTag.
        if (item.kind == Item::Kind::StartTag && !item.tag.selfClosing &&
            (item.tag.name == "script" || item.tag.name == "style"))
            SkipTo(item.tag.name == "script" ? "</script" : "</style");
        return true;
    }
    return false;
}

} // namespace kestrelocr
