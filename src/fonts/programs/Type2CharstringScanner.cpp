/*
 * Follows Type 2 charstrings just far enough to trace their subroutine calls, marking the
 * subroutines reached and where each call's number was written. ScanGlyph starts Run with a fresh
 * state; Run handles numbers, return and hint masks itself and passes other operators to Operator,
 * which may go through CallSubr back into Run. Stack, stem count and operation count are shared by
 * the nested runs of one glyph, while used flags, call sites and the two verdict flags build up
 * over glyphs. Once an arithmetic operator clears traceable_, Run reads no more charstrings, so
 * the used flags are then incomplete.
 */
#include "Type2CharstringScanner.h"

#include "BigEndianReader.h"

#include <cmath>

namespace kestrel::fontprograms {

namespace {

constexpr size_t kMaxStack = 48;
constexpr unsigned kMaxSubrDepth = 10;
// Bounds the work a hostile font can cause through subroutines that call each other many times.
constexpr size_t kMaxOperationsPerGlyph = 1000000;

namespace op {
constexpr uint16_t kHstem = 1, kVstem = 3, kVmoveto = 4, kRlineto = 5, kHlineto = 6, kVlineto = 7;
constexpr uint16_t kRrcurveto = 8, kCallsubr = 10, kReturn = 11, kEscape = 12, kEndchar = 14;
constexpr uint16_t kHstemhm = 18, kHintmask = 19, kCntrmask = 20, kRmoveto = 21, kHmoveto = 22;
constexpr uint16_t kVstemhm = 23, kRcurveline = 24, kRlinecurve = 25, kVvcurveto = 26, kHhcurveto = 27;
constexpr uint16_t kShortInt = 28, kCallgsubr = 29, kVhcurveto = 30, kHvcurveto = 31;
// Two-byte operators are folded into one code, 0x0C00 | second byte: 12 35 becomes 0x0C23.
constexpr uint16_t kDotsection = 0x0C00, kHflex = 0x0C22, kFlex = 0x0C23, kHflex1 = 0x0C24, kFlex1 = 0x0C25;
} // namespace op

// Points are never computed here, so for these operators the arguments, and a width that may
// precede them, can simply be dropped.
bool ClearsStackOnly(uint16_t code) {
    switch (code) {
    case op::kVmoveto:
    case op::kRlineto:
    case op::kHlineto:
    case op::kVlineto:
    case op::kRrcurveto:
    case op::kRmoveto:
    case op::kHmoveto:
    case op::kRcurveline:
    case op::kRlinecurve:
    case op::kVvcurveto:
    case op::kHhcurveto:
    case op::kVhcurveto:
    case op::kHvcurveto:
    case op::kDotsection:
    case op::kHflex:
    case op::kFlex:
    case op::kHflex1:
    case op::kFlex1:
        return true;
    default:
        return false;
    }
}

// The caller has already consumed `first`. The ranges join without a gap: one byte covers -107 to
// 107, 247 then 0 gives 108, and 251 then 0 gives -108.
bool ReadNumber(BigEndianReader& reader, uint8_t first, double& value) {
    if (first == op::kShortInt) {
        value = reader.S16();
    } else if (first >= 32 && first <= 246) {
        value = int(first) - 139;
    } else if (first >= 247 && first <= 250) {
        value = (int(first) - 247) * 256 + reader.U8() + 108;
    } else if (first >= 251 && first <= 254) {
        value = -(int(first) - 251) * 256 - reader.U8() - 108;
    } else {
        // Run passes only 28 and bytes from 32 up, so this is 255: a 16.16 number, where
        // 0x00018000 reads as 1.5.
        value = static_cast<int32_t>(reader.U32()) / 65536.0;
    }
    return reader.Ok();
}

} // namespace

// Charstrings store a subroutine number minus this bias. With 100 entries the literal -107 calls
// subroutine 0; with 1240 entries that takes -1131.
int Type2SubrBias(size_t count) {
    if (count < 1240) {
        return 107;
    }
    return count < 33900 ? 1131 : 32768;
}

// The font is held by reference and must outlive the scanner. localUsed_ follows the order of
// FontDicts(), so a Font DICT index selects its flags.
Type2CharstringScanner::Type2CharstringScanner(const CffFont& font)
    : font_(font), globalUsed_(font.GlobalSubrs().Count(), false) {
    for (const CffFontDict& dict : font.FontDicts()) {
        localUsed_.emplace_back(dict.privateDict.subrs.Count(), false);
    }
}

FontProgramStatus Type2CharstringScanner::ScanGlyph(uint16_t glyphId, std::vector<uint8_t>& seacCodes) {
    if (glyphId >= font_.GlyphCount()) {
        return FontProgramStatus::InvalidRequest;
    }
    GlyphState state;
    state.seacCodes = &seacCodes;
    return Run(font_.CharStrings().Item(glyphId), font_.FontDictOf(glyphId), 0, state);
}

// Ok means a return, endchar, the end of the bytes or a lost trace; a charstring that simply runs
// out is accepted.
FontProgramStatus Type2CharstringScanner::Run(ByteSpan charstring, size_t fontDict, unsigned depth,
                                              GlyphState& state) {
    BigEndianReader reader(charstring);
    while (reader.Remaining() > 0 && !state.ended && traceable_) {
        // Numbers count as well as operators, and the count carries on through nested calls.
        if (++state.operations > kMaxOperationsPerGlyph) {
            return FontProgramStatus::ResourceExceeded;
        }
        // Taken before the first byte is read, because call sites are keyed by where the number
        // begins.
        const uint8_t* literal = charstring.data + reader.Position();
        uint8_t first = reader.U8();
        if (first == op::kShortInt || first >= 32) {
            double value = 0;
            if (!ReadNumber(reader, first, value)) {
                return FontProgramStatus::Truncated;
            }
            if (state.stack.size() >= kMaxStack) {
                return FontProgramStatus::Malformed;
            }
            // The two vectors are pushed, popped and cleared together, so that literals.back()
            // belongs to stack.back().
            state.stack.push_back(value);
            state.literals.push_back(literal);
            continue;
        }
        uint16_t code = first == op::kEscape ? static_cast<uint16_t>(0x0C00 | reader.U8()) : first;
        if (!reader.Ok()) {
            return FontProgramStatus::Truncated;
        }
        if (code == op::kReturn) {
            return FontProgramStatus::Ok;
        }
        if (code == op::kHintmask || code == op::kCntrmask) {
            // Values still on the stack are stems whose operator was left out before the mask.
            // They must be counted before the skip: 10 stems need 2 mask bytes, and with a wrong
            // count mask bytes would be read as operators.
            state.stemCount += state.stack.size() / 2;
            state.stack.clear();
            state.literals.clear();
            reader.Skip((state.stemCount + 7) / 8);
            if (!reader.Ok()) {
                return FontProgramStatus::Truncated;
            }
            continue;
        }
        FontProgramStatus status = Operator(code, charstring, fontDict, depth, state);
        if (status != FontProgramStatus::Ok) {
            return status;
        }
    }
    return FontProgramStatus::Ok;
}

FontProgramStatus Type2CharstringScanner::Operator(uint16_t code, ByteSpan charstring, size_t fontDict,
                                                   unsigned depth, GlyphState& state) {
    if (ClearsStackOnly(code)) {
        state.stack.clear();
        state.literals.clear();
        return FontProgramStatus::Ok;
    }
    switch (code) {
    case op::kHstem:
    case op::kVstem:
    case op::kHstemhm:
    case op::kVstemhm:
        // A width ahead of the edge and width pairs makes the count odd, and the division drops
        // it: 5 values are 2 stems.
        state.stemCount += state.stack.size() / 2;
        state.stack.clear();
        state.literals.clear();
        return FontProgramStatus::Ok;
    case op::kEndchar:
        // The two codes are read from the top, since a width may lie below the four arguments.
        if (state.stack.size() >= 4) {
            const size_t n = state.stack.size();
            state.seacCodes->push_back(static_cast<uint8_t>(ClampToInt32(state.stack[n - 2])));
            state.seacCodes->push_back(static_cast<uint8_t>(ClampToInt32(state.stack[n - 1])));
        }
        // Each enclosing Run tests this after the nested one returns, so endchar inside a
        // subroutine ends the whole glyph.
        state.ended = true;
        return FontProgramStatus::Ok;
    case op::kCallsubr:
        return CallSubr(false, charstring, fontDict, depth, state);
    case op::kCallgsubr:
        return CallSubr(true, charstring, fontDict, depth, state);
    default:
        // kDotsection also lies in this range but was handled above. Ok is enough to stop the
        // scan, as each Run loop tests traceable_.
        if (code >= 0x0C00 && code <= 0x0C1E) {
            // Arithmetic and storage operators: the values on the stack become unknowable.
            traceable_ = false;
            return FontProgramStatus::Ok;
        }
        return FontProgramStatus::Malformed;
    }
}

void Type2CharstringScanner::RecordCallSite(const uint8_t* literal, ByteSpan caller, bool global,
                                            size_t fontDict) {
    if (literal < caller.data || literal >= caller.data + caller.size) {
        renumberable_ = false; // the number came from another charstring
        return;
    }
    // emplace keeps the first entry, so later visits are compared with it. The Font DICT matters
    // only for local calls, since global subroutines are the same for all of them.
    auto [site, added] = callSites_.emplace(literal, CallSite{global, fontDict});
    if (!added && (site->second.global != global || (!global && site->second.fontDict != fontDict))) {
        renumberable_ = false; // a global subroutine reaching the local ones of several Font DICTs
    }
}

FontProgramStatus Type2CharstringScanner::CallSubr(bool global, ByteSpan caller, size_t fontDict,
                                                   unsigned depth, GlyphState& state) {
    const CffIndex& subrs = global ? font_.GlobalSubrs() : font_.FontDicts()[fontDict].privateDict.subrs;
    std::vector<bool>& used = global ? globalUsed_ : localUsed_[fontDict];
    if (state.stack.empty()) {
        return FontProgramStatus::Malformed;
    }
    double number = state.stack.back() + Type2SubrBias(subrs.Count());
    // This needs literals.back(), so it must come before the pops.
    RecordCallSite(state.literals.back(), caller, global, fontDict);
    state.stack.pop_back();
    state.literals.pop_back();
    // A 16.16 literal can hold a fraction such as 0.5, so the number must be whole as well as in
    // range before it becomes an index.
    if (!(number >= 0) || number >= double(subrs.Count()) || std::floor(number) != number) {
        return FontProgramStatus::Malformed;
    }
    if (depth >= kMaxSubrDepth) {
        return FontProgramStatus::ResourceExceeded;
    }
    size_t index = static_cast<size_t>(number);
    used[index] = true;
    // The Font DICT is passed on, so a local call inside a global subroutine reaches the
    // subroutines of the glyph being scanned.
    return Run(subrs.Item(index), fontDict, depth + 1, state);
}

} // namespace kestrel::fontprograms
