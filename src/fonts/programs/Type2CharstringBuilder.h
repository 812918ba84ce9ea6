#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kestrel::fontprograms {

// Coordinates in 16.16 fixed point, so that deltas between absolute points are exact.
using Fixed = int64_t;

Fixed ToFixed(double value);

// Writes a Type 2 charstring from absolute points: hints first, then moves, lines and curves, then endchar
// (optionally as an accented character).
class Type2CharstringBuilder {
public:
    void SetWidth(Fixed width) { width_ = width; }
    void AddHorizontalStem(Fixed edge, Fixed width) { hstems_.push_back({edge, width}); }
    void AddVerticalStem(Fixed edge, Fixed width) { vstems_.push_back({edge, width}); }
    void MoveTo(Fixed x, Fixed y);
    void LineTo(Fixed x, Fixed y);
    void CurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3);
    bool HasPath() const { return !path_.empty(); }
    // Ends the glyph; with `accent` it composes StandardEncoding codes base and accent, the accent moved
    // by (dx, dy).
    std::vector<uint8_t> Finish() const;
    std::vector<uint8_t> FinishAccented(Fixed dx, Fixed dy, int baseCode, int accentCode) const;

private:
    struct Stem {
        Fixed edge;
        Fixed width;
    };

    void Number(std::vector<uint8_t>& out, Fixed value) const;
    void Emit(uint8_t op, std::initializer_list<Fixed> arguments);
    void Stems(std::vector<uint8_t>& out, std::vector<Stem> stems, uint8_t op, bool& widthWritten) const;
    std::vector<uint8_t> Start(bool& widthWritten) const;

    Fixed width_ = 0;
    std::vector<Stem> hstems_;
    std::vector<Stem> vstems_;
    std::vector<uint8_t> path_;
    Fixed x_ = 0;
    Fixed y_ = 0;
    uint8_t lastOp_ = 0;
    size_t lastArgumentCount_ = 0;
};

} // namespace kestrel::fontprograms
