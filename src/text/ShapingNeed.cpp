/*
 * Decides whether a text has to go through the shaper by testing its characters one after another,
 * up to the first that needs it. The cheap code point checks come before the library lookups, and
 * a script that is not listed as simple counts as needing shaping.
 */
#include "text/ShapingNeed.h"

#include "text/CharacterKinds.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>

namespace kestrel {

namespace {

// Below the combining diacritical marks every character is Latin or common and stands alone.
constexpr char32_t kFirstCombiningMark = 0x0300;

// Precomposed syllables such as U+AC00 lie outside these ranges and pass as simple Hangul; only
// letters that join into a syllable are caught.
bool IsConjoiningJamo(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF);
}

bool IsSimpleScript(hb_script_t script) {
    switch (script) {
    case HB_SCRIPT_COMMON:
    case HB_SCRIPT_UNKNOWN:
    case HB_SCRIPT_LATIN:
    case HB_SCRIPT_GREEK:
    case HB_SCRIPT_CYRILLIC:
    case HB_SCRIPT_ARMENIAN:
    case HB_SCRIPT_GEORGIAN:
    case HB_SCRIPT_HAN:
    case HB_SCRIPT_HIRAGANA:
    case HB_SCRIPT_KATAKANA:
    case HB_SCRIPT_BOPOMOFO:
    case HB_SCRIPT_HANGUL:
    case HB_SCRIPT_YI:
    case HB_SCRIPT_ETHIOPIC:
    case HB_SCRIPT_CHEROKEE:
    case HB_SCRIPT_CANADIAN_SYLLABICS:
        return true;
    default:
        return false;
    }
}

bool CharacterNeedsShaping(hb_unicode_funcs_t* unicode, char32_t c) {
    if (c < kFirstCombiningMark)
        return false;
    if (IsDefaultIgnorable(c) || IsConjoiningJamo(c))
        return true;
    // AN, the type of Arabic-Indic digits, lacks the right-to-left bit that FRIBIDI_IS_RTL tests,
    // hence its own comparison.
    const FriBidiCharType type = fribidi_get_bidi_type(c);
    if (FRIBIDI_IS_RTL(type) || FRIBIDI_IS_EXPLICIT(type) || FRIBIDI_IS_ISOLATE(type) ||
        type == FRIBIDI_TYPE_AN)
        return true;
    return IsCombiningMark(c) || !IsSimpleScript(hb_unicode_script(unicode, c));
}

} // namespace

bool NeedsShaping(const std::vector<char32_t>& text) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    return std::any_of(text.begin(), text.end(),
                       [unicode](char32_t c) { return CharacterNeedsShaping(unicode, c); });
}

} // namespace kestrel
