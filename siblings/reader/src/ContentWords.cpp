#include "ContentWords.h"

#include <cstring>
#include <string_view>

namespace kpdfr {
namespace {

// A character of a keyword or a name: neither white space nor a delimiter.
bool IsRegular(char c) {
    return std::strchr(" \t\r\n\f\v()<>[]{}/%", c) == nullptr && c != '\0';
}

// Notes the keywords that stand in the bytes as words of their own, in one pass. The last bytes of a
// piece that is not the last are looked at again with the next piece, which tells where their word ends.
void Note(std::string_view bytes, bool last, ContentWords& words) {
    const size_t size = bytes.size();
    for (size_t at = 0; at < size; ++at) {
        const char c = bytes[at];
        if (c != 'D' && c != 'B' && c != 'T' && c != '\'' && c != '"') {
            continue;
        }
        const size_t length = c == '\'' || c == '"' ? 1 : 2;
        const size_t end = at + length;
        if (end > size || (at > 0 && IsRegular(bytes[at - 1])) ||
            (end == size ? !last : IsRegular(bytes[end]))) {
            continue;
        }
        const char next = length == 2 ? bytes[at + 1] : 0;
        words.images = words.images || (c == 'D' && next == 'o') || (c == 'B' && next == 'I');
        words.renderModes = words.renderModes || (c == 'T' && next == 'r');
        words.quotes = words.quotes || length == 1;
        words.shows = words.shows || (c == 'T' && (next == 'j' || next == 'J'));
    }
}

// Read in pieces through one window, so that no page's contents are held whole: a word and the byte
// before it are carried over to the next piece.
constexpr size_t kPiece = 16384;
constexpr size_t kCarried = 3;

} // namespace

ContentWords ReadContentWords(fz_context* ctx, pdf_document* doc, pdf_obj* contents) {
    fz_stream* stream = pdf_open_contents_stream(ctx, doc, contents);
    ContentWords words;
    fz_try(ctx) {
        char window[kCarried + kPiece];
        size_t carried = 0;
        for (size_t read;
             (read = fz_read(ctx, stream, reinterpret_cast<unsigned char*>(window) + carried, kPiece)) > 0;) {
            const size_t held = carried + read;
            Note(std::string_view(window, held), false, words);
            carried = held < kCarried ? held : kCarried;
            std::memmove(window, window + held - carried, carried);
        }
        Note(std::string_view(window, carried), true, words);
    }
    fz_always(ctx) {
        fz_drop_stream(ctx, stream);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
    return words;
}

} // namespace kpdfr
