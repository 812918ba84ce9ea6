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

// The script of every character, those of no script taking the one before them (the first real one for
// those that open the text).
std::vector<hb_script_t> Scripts(const std::vector<char32_t>& text) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> scripts(text.size(), HB_SCRIPT_COMMON);
    hb_script_t current = HB_SCRIPT_INVALID;
    size_t firstReal = text.size();
    for (size_t i = 0; i < text.size(); ++i) {
        const hb_script_t script = hb_unicode_script(unicode, text[i]);
        const bool real =
            script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN;
        if (real) {
            current = script;
            firstReal = std::min(firstReal, i);
        }
        scripts[i] = current;
    }
    const hb_script_t opening = firstReal < text.size() ? scripts[firstReal] : HB_SCRIPT_COMMON;
    std::fill(scripts.begin(),
              scripts.begin() + static_cast<std::ptrdiff_t>(std::min(firstReal, text.size())), opening);
    return scripts;
}

} // namespace

std::vector<TextRun> VisualRuns(const std::vector<char32_t>& text) {
    std::vector<TextRun> runs;
    if (text.empty() || text.size() > static_cast<size_t>(std::numeric_limits<FriBidiStrIndex>::max()))
        return runs;
    const Levels levels = EmbeddingLevels(text);
    const std::vector<hb_script_t> scripts = Scripts(text);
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
