#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrel {

// A stretch of a line in one direction and one script, as the shaper takes it; start and length count
// characters of the text in logical order.
struct TextRun {
    size_t start = 0, length = 0;
    bool rightToLeft = false;
    uint32_t script = 0; // ISO 15924 tag, as the shaper numbers scripts
};

// The runs of one line in the order they are drawn, left to right: the levels of the Unicode
// bidirectional algorithm (the paragraph takes the direction of its first strong character, left to right
// without one), split where the script changes. Characters of no script of their own (spaces, digits,
// punctuation, marks) belong to the script around them at their level.
std::vector<TextRun> VisualRuns(const std::vector<char32_t>& text);

} // namespace kestrel
