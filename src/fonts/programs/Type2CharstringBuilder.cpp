#include "Type2CharstringBuilder.h"

#include "CffDict.h"

#include <algorithm>
#include <cmath>

namespace kestrel::fontprograms {

namespace {

constexpr Fixed kOne = 65536;
constexpr uint8_t kHstem = 1, kVstem = 3, kVmoveto = 4, kRlineto = 5, kRrcurveto = 8, kEndchar = 14;
constexpr uint8_t kRmoveto = 21, kHmoveto = 22;
constexpr size_t kMaxArguments = 48;
constexpr uint8_t kFixedNumber = 255;
constexpr size_t kMaxStems = 96;

} // namespace

// Coordinates of real fonts stay far inside this range; clamping keeps hostile values from overflowing the
// sums of deltas.
Fixed ToFixed(double value) {
    constexpr double kLimit = 1e6;
    if (!(value > -kLimit)) {
        value = value == value ? -kLimit : 0;
    }
    if (value > kLimit) {
        value = kLimit;
    }
    return static_cast<Fixed>(std::llround(value * kOne));
}

void Type2CharstringBuilder::Number(std::vector<uint8_t>& out, Fixed value) const {
    if (value % kOne == 0 && value / kOne >= -32768 && value / kOne <= 32767) {
        EncodeCffInteger(out, static_cast<int32_t>(value / kOne));
        return;
    }
    uint32_t bits = static_cast<uint32_t>(static_cast<int32_t>(value));
    out.push_back(kFixedNumber);
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(bits >> shift));
    }
}

// Consecutive rlineto or rrcurveto segments share one operator while the argument stack has room.
void Type2CharstringBuilder::Emit(uint8_t op, std::initializer_list<Fixed> arguments) {
    const bool chains = (op == kRlineto || op == kRrcurveto) && op == lastOp_ &&
                        lastArgumentCount_ + arguments.size() <= kMaxArguments;
    if (chains) {
        path_.pop_back();
        lastArgumentCount_ += arguments.size();
    } else {
        lastArgumentCount_ = arguments.size();
    }
    for (Fixed argument : arguments) {
        Number(path_, argument);
    }
    path_.push_back(op);
    lastOp_ = op;
}

void Type2CharstringBuilder::MoveTo(Fixed x, Fixed y) {
    // hmoveto and vmoveto take the width as well as rmoveto does (two operands instead of one).
    if (y == y_) {
        Emit(kHmoveto, {x - x_});
    } else if (x == x_) {
        Emit(kVmoveto, {y - y_});
    } else {
        Emit(kRmoveto, {x - x_, y - y_});
    }
    x_ = x;
    y_ = y;
}

void Type2CharstringBuilder::LineTo(Fixed x, Fixed y) {
    Emit(kRlineto, {x - x_, y - y_});
    x_ = x;
    y_ = y;
}

void Type2CharstringBuilder::CurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) {
    Emit(kRrcurveto, {x1 - x_, y1 - y_, x2 - x1, y2 - y1, x3 - x2, y3 - y2});
    x_ = x3;
    y_ = y3;
}

// Type 2 wants stems in increasing order without overlaps; later overlapping stems (left by hint
// replacement) are dropped, since without hint masks only one set can be active.
void Type2CharstringBuilder::Stems(std::vector<uint8_t>& out, std::vector<Stem> stems, uint8_t op,
                                   bool& widthWritten) const {
    std::stable_sort(stems.begin(), stems.end(),
                     [](const Stem& a, const Stem& b) { return a.edge < b.edge; });
    std::vector<Stem> kept;
    for (const Stem& stem : stems) {
        Fixed low = std::min(stem.edge, stem.edge + stem.width);
        if (!kept.empty()) {
            Fixed previousHigh = std::max(kept.back().edge, kept.back().edge + kept.back().width);
            if (low <= previousHigh) {
                continue;
            }
        }
        if (kept.size() < kMaxStems) {
            kept.push_back(stem);
        }
    }
    if (kept.empty()) {
        return;
    }
    if (!widthWritten && width_ != 0) {
        Number(out, width_);
    }
    widthWritten = true;
    Fixed previousEnd = 0;
    for (const Stem& stem : kept) {
        Number(out, stem.edge - previousEnd);
        Number(out, stem.width);
        previousEnd = stem.edge + stem.width;
    }
    out.push_back(op);
}

std::vector<uint8_t> Type2CharstringBuilder::Start(bool& widthWritten) const {
    std::vector<uint8_t> out;
    widthWritten = false;
    Stems(out, hstems_, kHstem, widthWritten);
    Stems(out, vstems_, kVstem, widthWritten);
    if (!widthWritten && width_ != 0) {
        // The width rides on the first stack-clearing operator: the first rmoveto, or endchar.
        Number(out, width_);
    }
    widthWritten = true;
    return out;
}

std::vector<uint8_t> Type2CharstringBuilder::Finish() const {
    bool widthWritten = false;
    std::vector<uint8_t> out = Start(widthWritten);
    out.insert(out.end(), path_.begin(), path_.end());
    out.push_back(kEndchar);
    return out;
}

std::vector<uint8_t> Type2CharstringBuilder::FinishAccented(Fixed dx, Fixed dy, int baseCode,
                                                            int accentCode) const {
    bool widthWritten = false;
    std::vector<uint8_t> out = Start(widthWritten);
    out.insert(out.end(), path_.begin(), path_.end());
    Number(out, dx);
    Number(out, dy);
    Number(out, Fixed(baseCode) * kOne);
    Number(out, Fixed(accentCode) * kOne);
    out.push_back(kEndchar);
    return out;
}

} // namespace kestrel::fontprograms
