#include "content/PDFPage.h"

#include "base/RealReader.h"
#include "base/TraceLog.h"
#include "content/PageContentContext.h"

#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {

// PDF's implementation limit for the sides of page boxes, in the page's own units.
constexpr double kLargestPageSide = 14400;

double UserUnitFor(const PDFRectangle& box) {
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

PDFPage::PDFPage(const PDFRectangle& mediaBox) : mediaBox_(mediaBox), userUnit_(UserUnitFor(mediaBox)) {}

std::unique_ptr<PDFPage> PDFPage::OfSize(double width, double height) {
    if (!(width > 0 && height > 0 && IsWritableReal(width) && IsWritableReal(height))) {
        TRACE_LOG("PDFPage::OfSize, Exception, a page of %g x %g points cannot be written. Sides must be "
                  "positive and at most %g",
                  width, height, kLargestReal);
        return nullptr;
    }
    return std::make_unique<PDFPage>(PDFRectangle{0, 0, width, height});
}

PDFPage::~PDFPage() = default;

void PDFPage::SetRotate(int degrees) {
    if (degrees % 90 != 0) {
        TRACE_LOG("PDFPage::SetRotate, Exception, the value must be a multiple of 90. defaulting to 0");
        degrees = 0;
    }
    rotationSet_ = true;
    rotation_ = degrees;
}

std::unique_ptr<PageContentContext> PDFPage::TakeCurrentContentContext() {
    return std::move(contentContext_);
}

void PDFPage::SetCurrentContentContext(std::unique_ptr<PageContentContext> context) {
    contentContext_ = std::move(context);
}

} // namespace kestrel
