#include "JsonBuffer.h"

#include <cfloat>
#include <charconv>
#include <cmath>

namespace kpdfr {
namespace {

// Length of the valid UTF-8 sequence at text, 0 when the bytes there are not one.
int Utf8SequenceLength(const unsigned char* text) {
    unsigned char lead = text[0];
    int length = lead < 0x80                    ? 1
                 : lead >= 0xC2 && lead <= 0xDF ? 2
                 : lead >= 0xE0 && lead <= 0xEF ? 3
                 : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                : 0;
    for (int i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80) {
            return 0;
        }
    }
    // Overlong three- and four-byte forms, surrogates and code points beyond U+10FFFF.
    if ((lead == 0xE0 && text[1] < 0xA0) || (lead == 0xED && text[1] >= 0xA0) ||
        (lead == 0xF0 && text[1] < 0x90) || (lead == 0xF4 && text[1] >= 0x90)) {
        return 0;
    }
    return length;
}

} // namespace

void JsonBuffer::BeforeValue() {
    if (needsComma_) {
        fz_append_byte(ctx_, buffer_, ',');
    }
    needsComma_ = true;
}

void JsonBuffer::BeginObject() {
    BeforeValue();
    fz_append_byte(ctx_, buffer_, '{');
    needsComma_ = false;
}

void JsonBuffer::EndObject() {
    fz_append_byte(ctx_, buffer_, '}');
    needsComma_ = true;
}

void JsonBuffer::BeginArray() {
    BeforeValue();
    fz_append_byte(ctx_, buffer_, '[');
    needsComma_ = false;
}

void JsonBuffer::EndArray() {
    fz_append_byte(ctx_, buffer_, ']');
    needsComma_ = true;
}

void JsonBuffer::Key(const char* key) {
    String(key);
    fz_append_byte(ctx_, buffer_, ':');
    needsComma_ = false;
}

void JsonBuffer::String(const char* text) {
    BeforeValue();
    fz_append_byte(ctx_, buffer_, '"');
    const auto* at = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
    while (*at != 0) {
        int length = Utf8SequenceLength(at);
        if (length == 0) {
            fz_append_string(ctx_, buffer_, "\xEF\xBF\xBD");
            ++at;
        } else if (*at == '"' || *at == '\\') {
            fz_append_byte(ctx_, buffer_, '\\');
            fz_append_byte(ctx_, buffer_, *at++);
        } else if (*at < 0x20) {
            fz_append_printf(ctx_, buffer_, "\\u%04x", *at++);
        } else {
            fz_append_data(ctx_, buffer_, at, static_cast<size_t>(length));
            at += length;
        }
    }
    fz_append_byte(ctx_, buffer_, '"');
}

// MuPDF's own %g drops the zero before the point (".5"), which JSON does not allow; to_chars
// gives the shortest text that reads back as the same number, whatever the locale. PDF reals
// arrive as floats: written at float precision, 0.1 stays "0.1".
void JsonBuffer::Number(double value) {
    BeforeValue();
    char text[32];
    double finite = std::isfinite(value) ? value : 0.0;
    bool fitsFloat = std::fabs(finite) <= FLT_MAX;
    auto single = fitsFloat ? static_cast<float>(finite) : 0.0f;
    auto result = fitsFloat && static_cast<double>(single) == finite
                      ? std::to_chars(text, text + sizeof(text), single)
                      : std::to_chars(text, text + sizeof(text), finite);
    fz_append_data(ctx_, buffer_, text, static_cast<size_t>(result.ptr - text));
}

void JsonBuffer::Integer(int value) {
    BeforeValue();
    fz_append_printf(ctx_, buffer_, "%d", value);
}

void JsonBuffer::Boolean(bool value) {
    BeforeValue();
    fz_append_string(ctx_, buffer_, value ? "true" : "false");
}

const char* JsonBuffer::Text() {
    return fz_string_from_buffer(ctx_, buffer_);
}

} // namespace kpdfr
