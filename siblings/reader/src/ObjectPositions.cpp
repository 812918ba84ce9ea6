/*
 * Sorts a table in place by object number, then answers lookups by binary search, so a table must
 * be sorted before it is searched.
 */
#include "ObjectPositions.h"

#include <cstdlib>

namespace kpdfr {
namespace {

int CompareByObject(const void* left, const void* right) {
    int a = static_cast<const ObjectPosition*>(left)->objectNumber;
    int b = static_cast<const ObjectPosition*>(right)->objectNumber;
    // Comparing avoids the overflow a subtraction could have: 3 against 7 gives 0 - 1 = -1.
    return (a > b) - (a < b);
}

} // namespace

void SortByObjectNumber(ObjectPositions& positions) {
    if (positions.count > 0) {
        std::qsort(positions.entries, static_cast<size_t>(positions.count), sizeof(ObjectPosition),
                   CompareByObject);
    }
}

int FindPosition(const ObjectPositions& positions, int objectNumber) {
    if (objectNumber <= 0 || positions.count <= 0) {
        return -1;
    }
    ObjectPosition wanted{objectNumber, 0};
    // When a number is entered twice, bsearch may return either entry.
    const auto* found = static_cast<const ObjectPosition*>(
        std::bsearch(&wanted, positions.entries, static_cast<size_t>(positions.count), sizeof(ObjectPosition),
                     CompareByObject));
    return found != nullptr ? found->position : -1;
}

} // namespace kpdfr
