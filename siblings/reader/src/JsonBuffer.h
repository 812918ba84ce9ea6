// A JSON text built in a MuPDF buffer. Every function may raise a MuPDF error (out of memory),
// so they are called inside fz_try like any other MuPDF call.
#pragma once

#include <mupdf/fitz.h>

namespace kpdfr {

class JsonBuffer {
public:
    JsonBuffer(fz_context* ctx, fz_buffer* buffer) : ctx_(ctx), buffer_(buffer) {}

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(const char* key);
    // Invalid UTF-8 becomes U+FFFD, so the text is always valid JSON.
    void String(const char* text);
    // A number that is not finite is written as 0.
    void Number(double value);
    void Integer(int value);
    void Boolean(bool value);
    // The NUL-terminated text, owned by the buffer.
    const char* Text();

private:
    void BeforeValue();

    fz_context* ctx_;
    fz_buffer* buffer_;
    bool needsComma_ = false;
};

} // namespace kpdfr
