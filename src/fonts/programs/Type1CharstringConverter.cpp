/*
 * Interprets a Type 1 charstring and replays it as absolute path calls on a
 * Type2CharstringBuilder. Convert starts Run on the glyph; Run decodes numbers onto the operand
 * stack and hands operators to Command or Escape, Command calls back into Run for subroutines, and
 * Escape passes othersubr calls to OtherSubr, which handles flex. One State carries the stacks,
 * pen position and builder through these calls, while fontOperations_ keeps counting from one
 * Convert to the next. A glyph is finished only when endchar or seac sets ended.
 */
#include "Type1CharstringConverter.h"

#include "BigEndianReader.h"

namespace kestrel::fontprograms {

namespace {

constexpr size_t kMaxStack = 48;
constexpr unsigned kMaxSubrDepth = 16;
constexpr size_t kMaxOperations = 200000;
// Bounds a whole font of glyphs that each stay just under the per-glyph limit.
constexpr size_t kMaxFontOperations = 50000000;
constexpr size_t kFlexPoints = 7;

namespace t1 {
constexpr uint16_t kHstem = 1, kVstem = 3, kVmoveto = 4, kRlineto = 5, kHlineto = 6, kVlineto = 7;
constexpr uint16_t kRrcurveto = 8, kClosepath = 9, kCallsubr = 10, kReturn = 11, kEscape = 12, kHsbw = 13;
constexpr uint16_t kEndchar = 14, kRmoveto = 21, kHmoveto = 22, kVhcurveto = 30, kHvcurveto = 31;
constexpr uint16_t kDotsection = 0, kVstem3 = 1, kHstem3 = 2, kSeac = 6, kSbw = 7, kDiv = 12;
constexpr uint16_t kCallothersubr = 16, kPop = 17, kSetcurrentpoint = 33;
} // namespace t1

} // namespace

struct Type1CharstringConverter::State {
    std::vector<double> stack;
    std::vector<double> psStack; // results of othersubrs, taken by pop
    Type2CharstringBuilder builder;
    Fixed x = 0;
    Fixed y = 0;
    // The side bearing point. Stem hints are given relative to it, so it is added back to make
    // them absolute.
    Fixed sbx = 0;
    Fixed sby = 0;
    // While set, MoveBy moves the pen without opening a subpath, so that othersubr 2 can record
    // the position as a flex point.
    bool inFlex = false;
    std::vector<std::pair<Fixed, Fixed>> flexPoints;
    bool ended = false;
    size_t operations = 0;
    std::vector<uint8_t> result;

    Fixed Arg(size_t i) const { return ToFixed(stack[i]); }
};

// type2 is written only on success; a charstring that runs out without endchar or seac is
// Malformed.
FontProgramStatus Type1CharstringConverter::Convert(ByteSpan type1, std::vector<uint8_t>& type2) {
    State state;
    FontProgramStatus status = Run(type1, 0, state);
    if (status != FontProgramStatus::Ok) {
        return status;
    }
    if (!state.ended) {
        return FontProgramStatus::Malformed;
    }
    type2 = std::move(state.result);
    return FontProgramStatus::Ok;
}

// A subroutine that ends the glyph sets ended, which also stops the loops of its callers. Running
// off the end of a subroutine counts as a return.
FontProgramStatus Type1CharstringConverter::Run(ByteSpan charstring, unsigned depth, State& state) {
    BigEndianReader reader(charstring);
    while (reader.Remaining() > 0 && !state.ended) {
        // Numbers count as operations too, and the totals include nested subroutines, so repeated
        // calls are bounded by work as well as by depth.
        if (++state.operations > kMaxOperations || ++fontOperations_ > kMaxFontOperations) {
            return FontProgramStatus::ResourceExceeded;
        }
        uint8_t first = reader.U8();
        if (first >= 32) {
            double value = 0;
            // One byte covers -107 to 107: 139 is 0 and 140 is 1.
            if (first <= 246) {
                value = int(first) - 139;
            } else if (first <= 250) {
                // Two bytes cover 108 to 1131: 248 then 10 gives 256 + 10 + 108 = 374.
                value = (int(first) - 247) * 256 + reader.U8() + 108;
            } else if (first <= 254) {
                value = -(int(first) - 251) * 256 - reader.U8() - 108;
            } else {
                // 255 introduces a signed 32-bit integer, not the 16.16 fixed-point value of Type
                // 2. Large ones are normally brought down with div, so the stack holds doubles
                // until an operator converts them.
                value = static_cast<int32_t>(reader.U32());
            }
            if (!reader.Ok()) {
                return FontProgramStatus::Truncated;
            }
            if (state.stack.size() >= kMaxStack) {
                return FontProgramStatus::Malformed;
            }
            state.stack.push_back(value);
            continue;
        }
        // The stack stays as it is, so a subroutine can leave operands for its caller.
        if (first == t1::kReturn) {
            return FontProgramStatus::Ok;
        }
        FontProgramStatus status = FontProgramStatus::Ok;
        if (first == t1::kEscape) {
            uint8_t second = reader.U8();
            if (!reader.Ok()) {
                return FontProgramStatus::Truncated;
            }
            status = Escape(second, state);
        } else {
            status = Command(first, depth, state);
        }
        if (status != FontProgramStatus::Ok) {
            return status;
        }
    }
    return FontProgramStatus::Ok;
}

void Type1CharstringConverter::MoveBy(Fixed dx, Fixed dy, State& state) {
    state.x += dx;
    state.y += dy;
    if (!state.inFlex) {
        state.builder.MoveTo(state.x, state.y);
    }
}

void Type1CharstringConverter::LineBy(Fixed dx, Fixed dy, State& state) {
    if (!state.builder.HasPath()) {
        state.builder.MoveTo(state.x, state.y);
    }
    state.x += dx;
    state.y += dy;
    state.builder.LineTo(state.x, state.y);
}

void Type1CharstringConverter::CurveBy(Fixed dx1, Fixed dy1, Fixed dx2, Fixed dy2, Fixed dx3, Fixed dy3,
                                       State& state) {
    if (!state.builder.HasPath()) {
        state.builder.MoveTo(state.x, state.y);
    }
    Fixed x1 = state.x + dx1, y1 = state.y + dy1;
    Fixed x2 = x1 + dx2, y2 = y1 + dy2;
    state.x = x2 + dx3;
    state.y = y2 + dy3;
    state.builder.CurveTo(x1, y1, x2, y2, state.x, state.y);
}

FontProgramStatus Type1CharstringConverter::Command(uint16_t op, unsigned depth, State& state) {
    // Operand counts indexed by operator. Unsupported codes also hold 0 and are rejected by the
    // default case. Extra operands are tolerated, because arg counts from the start of the topmost
    // group.
    static const size_t kArgCounts[32] = {0, 2, 0, 2, 1, 2, 1, 1, 6, 0, 1, 0, 0, 2, 0, 0,
                                          0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 4, 4};
    if (op >= 32 || state.stack.size() < kArgCounts[op]) {
        return FontProgramStatus::Malformed;
    }
    const size_t base = state.stack.size() - kArgCounts[op];
    auto arg = [&](size_t i) { return ToFixed(state.stack[base + i]); };
    switch (op) {
    case t1::kHsbw:
        state.sbx = arg(0);
        state.x = state.sbx;
        state.y = 0;
        state.builder.SetWidth(arg(1));
        break;
    case t1::kHstem:
        // Type 2 wants stem hints before the first path operator, so hints that come once a path
        // exists are dropped.
        if (!state.builder.HasPath()) {
            state.builder.AddHorizontalStem(arg(0) + state.sby, arg(1));
        }
        break;
    case t1::kVstem:
        if (!state.builder.HasPath()) {
            state.builder.AddVerticalStem(arg(0) + state.sbx, arg(1));
        }
        break;
    case t1::kRmoveto:
        MoveBy(arg(0), arg(1), state);
        break;
    case t1::kHmoveto:
        MoveBy(arg(0), 0, state);
        break;
    case t1::kVmoveto:
        MoveBy(0, arg(0), state);
        break;
    case t1::kRlineto:
        LineBy(arg(0), arg(1), state);
        break;
    case t1::kHlineto:
        LineBy(arg(0), 0, state);
        break;
    case t1::kVlineto:
        LineBy(0, arg(0), state);
        break;
    case t1::kRrcurveto:
        CurveBy(arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), state);
        break;
    case t1::kVhcurveto:
        // Starts vertical and ends horizontal, so dx1 and dy3 are the zero deltas; hvcurveto
        // zeroes dy1 and dx3 instead.
        CurveBy(0, arg(0), arg(1), arg(2), arg(3), 0, state);
        break;
    case t1::kHvcurveto:
        CurveBy(arg(0), 0, arg(1), arg(2), 0, arg(3), state);
        break;
    case t1::kClosepath:
        break; // Type 2 closes each subpath at the next moveto and at endchar
    case t1::kEndchar:
        state.result = state.builder.Finish();
        state.ended = true;
        break;
    case t1::kCallsubr: {
        double number = state.stack.back();
        state.stack.pop_back();
        // Written as !(number >= 0) so that a NaN would fail too. The depth test stops a
        // subroutine that calls itself.
        if (!(number >= 0) || number >= double(subrs_.size()) || depth >= kMaxSubrDepth) {
            return FontProgramStatus::Malformed;
        }
        const std::vector<uint8_t>& subr = subrs_[static_cast<size_t>(number)];
        // Returns before the clear below, because values left by the subroutine have to stay on
        // the stack for the caller.
        return Run(ByteSpan(subr.data(), subr.size()), depth + 1, state);
    }
    default:
        return FontProgramStatus::Malformed;
    }
    state.stack.clear();
    return FontProgramStatus::Ok;
}

// div, pop and callothersubr return early because they leave operands for the next operator; the
// other supported codes break to the clear at the end. Operands are taken from the top of the
// stack, as n - k.
FontProgramStatus Type1CharstringConverter::Escape(uint16_t op, State& state) {
    auto need = [&](size_t count) { return state.stack.size() >= count; };
    const size_t n = state.stack.size();
    switch (op) {
    case t1::kDotsection:
        break;
    case t1::kVstem3:
    case t1::kHstem3:
        if (!need(6)) {
            return FontProgramStatus::Malformed;
        }
        if (!state.builder.HasPath()) {
            for (size_t i = n - 6; i < n; i += 2) {
                if (op == t1::kHstem3) {
                    state.builder.AddHorizontalStem(state.Arg(i) + state.sby, state.Arg(i + 1));
                } else {
                    state.builder.AddVerticalStem(state.Arg(i) + state.sbx, state.Arg(i + 1));
                }
            }
        }
        break;
    case t1::kSbw:
        if (!need(4)) {
            return FontProgramStatus::Malformed;
        }
        state.sbx = state.Arg(n - 4);
        state.sby = state.Arg(n - 3);
        state.x = state.sbx;
        state.y = state.sby;
        state.builder.SetWidth(state.Arg(n - 2));
        break;
    case t1::kSeac: {
        if (!need(5)) {
            return FontProgramStatus::Malformed;
        }
        Fixed asb = state.Arg(n - 5);
        // The accent's x offset is relative to its own side bearing asb, so it is shifted to the
        // glyph origin: sbx 50, offset 200 and asb 30 give 220. The last two operands are the
        // character codes of base and accent.
        state.result =
            state.builder.FinishAccented(state.Arg(n - 4) + state.sbx - asb, state.Arg(n - 3),
                                         ClampToInt32(state.stack[n - 2]), ClampToInt32(state.stack[n - 1]));
        state.ended = true;
        break;
    }
    case t1::kDiv: {
        if (!need(2) || state.stack[n - 1] == 0) {
            return FontProgramStatus::Malformed;
        }
        double quotient = state.stack[n - 2] / state.stack[n - 1];
        state.stack.resize(n - 2);
        state.stack.push_back(quotient);
        return FontProgramStatus::Ok;
    }
    case t1::kCallothersubr:
        return OtherSubr(state);
    case t1::kPop:
        if (state.psStack.empty() || state.stack.size() >= kMaxStack) {
            return FontProgramStatus::Malformed;
        }
        state.stack.push_back(state.psStack.back());
        state.psStack.pop_back();
        return FontProgramStatus::Ok;
    case t1::kSetcurrentpoint:
        if (!need(2)) {
            return FontProgramStatus::Malformed;
        }
        // Moves the pen without a moveto, so the open path continues; after a flex this normally
        // repeats the end point already stored.
        state.x = state.Arg(n - 2);
        state.y = state.Arg(n - 1);
        break;
    default:
        return FontProgramStatus::Malformed;
    }
    state.stack.clear();
    return FontProgramStatus::Ok;
}

// The othersubr number is on top with the argument count below it: after fh x y 3 0, number is 0,
// count is 3 and args is {fh, x, y}.
FontProgramStatus Type1CharstringConverter::OtherSubr(State& state) {
    if (state.stack.size() < 2) {
        return FontProgramStatus::Malformed;
    }
    int32_t number = ClampToInt32(state.stack.back());
    state.stack.pop_back();
    double countValue = state.stack.back();
    state.stack.pop_back();
    if (!(countValue >= 0) || countValue > double(state.stack.size())) {
        return FontProgramStatus::Malformed;
    }
    const size_t count = static_cast<size_t>(countValue);
    std::vector<double> args(state.stack.end() - static_cast<long>(count), state.stack.end());
    state.stack.resize(state.stack.size() - count);
    switch (number) {
    case 0: { // flex end: fh x y; the two curves run through the seven recorded points
        if (count != 3 || !state.inFlex || state.flexPoints.size() != kFlexPoints) {
            return FontProgramStatus::Malformed;
        }
        const auto& p = state.flexPoints;
        state.inFlex = false;
        if (!state.builder.HasPath()) {
            return FontProgramStatus::Malformed;
        }
        // p[0] is the flex reference point and lies on neither curve, so it is left out.
        state.builder.CurveTo(p[1].first, p[1].second, p[2].first, p[2].second, p[3].first, p[3].second);
        state.builder.CurveTo(p[4].first, p[4].second, p[5].first, p[5].second, p[6].first, p[6].second);
        state.x = p[6].first;
        state.y = p[6].second;
        // pop, pop then yield x and then y for setcurrentpoint.
        state.psStack.push_back(args[2]);
        state.psStack.push_back(args[1]);
        break;
    }
    case 1:
        // The path has to be open before inFlex is set, because moves made during the flex no
        // longer reach the builder.
        if (!state.builder.HasPath()) {
            state.builder.MoveTo(state.x, state.y);
        }
        state.inFlex = true;
        state.flexPoints.clear();
        break;
    case 2:
        if (!state.inFlex || state.flexPoints.size() >= kFlexPoints) {
            return FontProgramStatus::Malformed;
        }
        state.flexPoints.emplace_back(state.x, state.y);
        break;
    default:
        // Hint replacement (3) hands its subroutine number back; other othersubrs return their arguments.
        for (auto it = args.rbegin(); it != args.rend(); ++it) {
            state.psStack.push_back(*it);
        }
        break;
    }
    return FontProgramStatus::Ok;
}

} // namespace kestrel::fontprograms
