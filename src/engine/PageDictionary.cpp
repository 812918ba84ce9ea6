/*
 * Picks a page's user unit once, from its media box at construction, and filters the rotation
 * values set later.
 */
#include "engine/PageDictionary.h"

#include "base/TraceLog.h"

#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {

// PDF's implementation limit for the sides of page boxes, in the page's own units.
constexpr double kLargestPageSide = 14400;

// Tries each product of a power of two and a power of five up to 64 * 15625 and keeps the smallest
// that fits: an extent of 20000 fails with 1 and gives 2. If none fits, 10^6 stays.
double UserUnitFor(const PDFRectangle& box) {
    // Coordinates count as well as sides, so a small box far from the origin is scaled too.
    const double extent = std::max({std::fabs(box.left), std::fabs(box.bottom), std::fabs(box.right),
                                    std::fabs(box.top), box.right - box.left, box.top - box.bottom});
    double unit = 1e6;
    for (double twos = 1; twos <= 64; twos *= 2) {
        double candidate = twos;
        for (int fives = 0; fives <= 6; ++fives, candidate *= 5)
            if (candidate < unit && extent / candidate <= kLargestPageSide)
                unit = candidate;
    }
    return unit;
}

} // namespace

PageDictionary::PageDictionary(const PDFRectangle& mediaBox)
    : mediaBox_(mediaBox), userUnit_(UserUnitFor(mediaBox)) {}

void PageDictionary::SetRotate(int degrees) {
    if (degrees % 90 != 0) {
        TRACE_LOG(
            "PageDictionary::SetRotate, Exception, the value must be a multiple of 90. defaulting to 0");
        degrees = 0;
    }
    // Set for a rejected angle too, which then counts as an explicit 0.
    rotationSet_ = true;
    rotation_ = degrees;
}

} // namespace kestrel
