/*
 * Scores recognised text against a reference as a percentage. Both strings pass through Normalise,
 * which decodes them to code points and evens out spacing and ligatures, so that EditDistance
 * counts character errors rather than bytes or layout.
 */
#include "CharacterAccuracy.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Lenient UTF-8 decoding: a malformed byte stands for itself.
std::vector<uint32_t> DecodeUtf8(const std::string& text) {
    std::vector<uint32_t> points;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        // The lead byte's high bits give the sequence length.
        const int length = lead < 0x80         ? 1
                           : (lead >> 5) == 6  ? 2
                           : (lead >> 4) == 14 ? 3
                           : (lead >> 3) == 30 ? 4
                                               : 1;
        // A sequence cut off by the end of the text yields its lead byte alone.
        if (i + length > text.size()) {
            points.push_back(lead);
            ++i;
            continue;
        }
        // The mask strips the length bits. For C3 A9, C3 & 1F = 3, and (3 << 6) | 29 gives E9.
        uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            point = (point << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        }
        points.push_back(point);
        i += length;
    }
    return points;
}

void AppendSpelt(uint32_t point, std::vector<uint32_t>& out) {
    static const char* const kLigatures[] = {"ff", "fi", "fl", "ffi", "ffl", "ft", "st"};
    if (point >= 0xFB00 && point <= 0xFB06) {
        for (const char* c = kLigatures[point - 0xFB00]; *c; ++c) {
            out.push_back(static_cast<uint8_t>(*c));
        }
        return;
    }
    out.push_back(point);
}

std::vector<uint32_t> Normalise(const std::string& text) {
    std::vector<uint32_t> out;
    bool pendingSpace = false;
    for (const uint32_t point : DecodeUtf8(text)) {
        if (point <= 0x20 || point == 0xA0) {
            // A space is held back until a visible character follows, so leading and trailing
            // white space vanish and runs become one space.
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) {
            out.push_back(' ');
            pendingSpace = false;
        }
        AppendSpelt(point, out);
    }
    return out;
}

// Levenshtein distance with two rows.
size_t EditDistance(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    std::vector<size_t> previous(b.size() + 1), current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) {
        // Turning an empty prefix of `a` into j characters takes j insertions.
        previous[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t substitute = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({substitute, previous[j] + 1, current[j - 1] + 1});
        }
        // After the swap the finished row is `previous`, which is why the result is read from
        // there, even when `a` is empty.
        std::swap(previous, current);
    }
    return previous[b.size()];
}

} // namespace

double CharacterAccuracy(const std::string& referenceUtf8, const std::string& recognisedUtf8) {
    const std::vector<uint32_t> reference = Normalise(referenceUtf8), recognised = Normalise(recognisedUtf8);
    // Handled apart, as the division below needs a nonzero length.
    if (reference.empty()) {
        return recognised.empty() ? 100.0 : 0.0;
    }
    const double errors = static_cast<double>(EditDistance(reference, recognised));
    // Insertions can outnumber the reference: 6 errors against 4 characters would give -50, so the
    // result is held at 0.
    return std::max(0.0, 100.0 * (1.0 - errors / static_cast<double>(reference.size())));
}
