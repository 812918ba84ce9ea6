/*
 * Tells whether a page has words, and writes them as text with one space between words and a
 * newline after each line; blocks get no separator.
 */
#include "kestrelocr/PageText.h"

namespace kestrelocr {

// Blocks and lines without words do not count, though PlainText still gives a newline for each
// such line.
bool PageText::Empty() const {
    for (const Block& block : blocks)
        for (const Line& line : block.lines)
            if (!line.words.empty())
                return false;
    return true;
}

std::string PageText::PlainText() const {
    std::string plain;
    for (const Block& block : blocks)
        for (const Line& line : block.lines) {
            for (size_t i = 0; i < line.words.size(); ++i)
                plain += (i ? " " : "") + line.words[i].text;
            plain += '\n';
        }
    return plain;
}

} // namespace kestrelocr
