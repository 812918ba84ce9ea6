#pragma once

#include "FontProgramStatus.h"
#include "Type2CharstringBuilder.h"

#include <vector>

namespace kestrel::fontprograms {

// Turns decrypted Type 1 charstrings into Type 2 ones: subroutines are inlined, flex becomes two curves,
// side bearings move into the coordinates, hints given before drawing starts are kept (hint replacement
// during drawing is dropped), and seac becomes the accented-character form of endchar.
class Type1CharstringConverter {
public:
    explicit Type1CharstringConverter(const std::vector<std::vector<uint8_t>>& subrs) : subrs_(subrs) {}

    FontProgramStatus Convert(ByteSpan type1, std::vector<uint8_t>& type2);

private:
    struct State;

    FontProgramStatus Run(ByteSpan charstring, unsigned depth, State& state);
    FontProgramStatus Command(uint16_t op, unsigned depth, State& state);
    FontProgramStatus Escape(uint16_t op, State& state);
    FontProgramStatus OtherSubr(State& state);
    void MoveBy(Fixed dx, Fixed dy, State& state);
    void LineBy(Fixed dx, Fixed dy, State& state);
    void CurveBy(Fixed dx1, Fixed dy1, Fixed dx2, Fixed dy2, Fixed dx3, Fixed dy3, State& state);

    const std::vector<std::vector<uint8_t>>& subrs_;
    size_t fontOperations_ = 0;
};

} // namespace kestrel::fontprograms
