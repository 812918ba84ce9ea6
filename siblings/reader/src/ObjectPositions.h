// A table from PDF object numbers to positions (page indices, array indices), searched by number.
#pragma once

namespace kpdfr {

struct ObjectPosition {
    int objectNumber;
    int position;
};

// Plain data so that it can live across MuPDF calls that may jump: the owner allocates the
// entries with fz_malloc and frees them with fz_free in its fz_always block.
struct ObjectPositions {
    ObjectPosition* entries = nullptr;
    int count = 0;
};

void SortByObjectNumber(ObjectPositions& positions);
// The position of the object, -1 when it is not in the table (or its number is not positive).
int FindPosition(const ObjectPositions& positions, int objectNumber);

} // namespace kpdfr
