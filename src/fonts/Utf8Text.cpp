/*
 * Turns UTF-8 bytes into code points one sequence at a time: the lead byte gives the length and
 * first bits, and the continuation bytes supply the rest.
 */
#include "fonts/Utf8Text.h"

namespace kestrel {

namespace {

// The number of continuation bytes a lead byte announces, and its payload bits; -1 for a bad lead.
int ContinuationCount(unsigned char lead, char32_t& payload) {
    if (lead < 0x80) {
        payload = lead;
        return 0;
    }
    if (lead >= 0xC0 && lead <= 0xDF) {
        payload = lead & 0x1F;
        return 1;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        payload = lead & 0x0F;
        return 2;
    }
    if (lead >= 0xF0 && lead <= 0xF7) {
        payload = lead & 0x07;
        return 3;
    }
    // Reached by a stray continuation byte (0x80 to 0xBF) and by 0xF8 and above.
    return -1;
}

} // namespace

bool DecodeUtf8(const std::string& utf8, std::vector<char32_t>& codePoints) {
    codePoints.clear();
    size_t position = 0;
    while (position < utf8.size()) {
        char32_t codePoint = 0;
        const int continuations = ContinuationCount(static_cast<unsigned char>(utf8[position++]), codePoint);
        // position is already past the lead byte, so this keeps the loop below inside the string.
        if (continuations < 0 || utf8.size() - position < static_cast<size_t>(continuations))
            return false;
        for (int i = 0; i < continuations; ++i) {
            const auto next = static_cast<unsigned char>(utf8[position++]);
            if (next < 0x80 || next > 0xBF)
                return false;
            // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        codePoints.push_back(codePoint);
    }
    return true;
}

} // namespace kestrel
