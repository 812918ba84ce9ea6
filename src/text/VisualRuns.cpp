#include "text/VisualRuns.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <limits>

namespace kestrel {

namespace {

using Levels = std::vector<FriBidiLevel>;

// The embedding level of every character; all at the paragraph's level when the algorithm fails.
Levels EmbeddingLevels(const std::vector<char32_t>& text) {
    const auto length = static_cast<FriBidiStrIndex>(text.size());
    std::vector<FriBidiChar> characters(text.begin(), text.end());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    fribidi_get_bidi_types(characters.data(), length, types.data());
    fribidi_get_bracket_types(characters.data(), length, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    Levels levels(text.size(), 0);
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                            levels.data()) == 0)
        return Levels(text.size(), 0);
    // The white space that ends the line goes back to the paragraph's level (the line's part of rule L1).
    const FriBidiLevel paragraph = FRIBIDI_DIR_TO_LEVEL(direction);
    for (size_t i = text.size(); i > 0 && FRIBIDI_IS_EXPLICIT_OR_BN_OR_WS(types[i - 1]); --i)
        levels[i - 1] = paragraph;
    return levels;
}

bool IsRealScript(hb_script_t script) {
    return script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN;
}

// The script of every character. Those of no script of their own (spaces, digits, punctuation, marks)
// take the script before them in their stretch of one level, those that open such a stretch the first
// one after them, so that a space between two runs makes no run of its own; a stretch without any
// takes the script before it (or the text's first).
std::vector<hb_script_t> Scripts(const std::vector<char32_t>& text, const Levels& levels) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> own(text.size());
    hb_script_t previous = HB_SCRIPT_COMMON;
    for (size_t i = 0; i < text.size(); ++i) {
        own[i] = hb_unicode_script(unicode, text[i]);
        if (previous == HB_SCRIPT_COMMON && IsRealScript(own[i]))
            previous = own[i];
    }
    std::vector<hb_script_t> scripts(text.size(), HB_SCRIPT_COMMON);
    for (size_t start = 0; start < text.size();) {
        size_t end = start;
        while (end < text.size() && levels[end] == levels[start])
            ++end;
        size_t firstReal = start;
        while (firstReal < end && !IsRealScript(own[firstReal]))
            ++firstReal;
        hb_script_t current = firstReal < end ? own[firstReal] : previous;
        for (size_t i = start; i < end; ++i) {
            if (IsRealScript(own[i]))
                current = own[i];
            scripts[i] = current;
        }
        previous = current;
        start = end;
    }
    return scripts;
}

} // namespace

std::vector<TextRun> VisualRuns(const std::vector<char32_t>& text) {
    std::vector<TextRun> runs;
    if (text.empty() || text.size() > static_cast<size_t>(std::numeric_limits<FriBidiStrIndex>::max()))
        return runs;
    const Levels levels = EmbeddingLevels(text);
    const std::vector<hb_script_t> scripts = Scripts(text, levels);
    Levels runLevels;
    for (size_t i = 0; i < text.size(); ++i) {
        if (runs.empty() || levels[i] != runLevels.back() || scripts[i] != scripts[i - 1]) {
            runs.push_back(TextRun{i, 0, (levels[i] & 1) != 0, static_cast<uint32_t>(scripts[i])});
            runLevels.push_back(levels[i]);
        }
        ++runs.back().length;
    }
    // Rule L2: from the highest level down to the lowest odd one, every sequence of runs at that level or
    // above is reversed.
    const FriBidiLevel highest = *std::max_element(runLevels.begin(), runLevels.end());
    FriBidiLevel lowestOdd = highest + 1;
    for (FriBidiLevel level : runLevels)
        if (level & 1)
            lowestOdd = std::min(lowestOdd, level);
    for (int level = highest; level >= lowestOdd; --level) {
        for (size_t i = 0; i < runs.size();) {
            if (runLevels[i] < level) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < runs.size() && runLevels[end] >= level)
                ++end;
            std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i),
                         runs.begin() + static_cast<std::ptrdiff_t>(end));
            std::reverse(runLevels.begin() + static_cast<std::ptrdiff_t>(i),
                         runLevels.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
    }
    return runs;
}

} // namespace kestrel
