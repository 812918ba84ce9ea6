/*
 * Holds the page's size check and the hand-over of its content context, which the page owns while
 * it is being drawn on.
 */
#include "content/PDFPage.h"

#include "base/RealReader.h"
#include "base/TraceLog.h"
#include "content/PageContentContext.h"

namespace kestrel {

PDFPage::PDFPage(const PDFRectangle& mediaBox) : PageDictionary(mediaBox) {}

// Defined here, where PageContentContext is a complete type, as the unique_ptr member needs for
// deleting it.
PDFPage::~PDFPage() = default;

std::unique_ptr<PDFPage> PDFPage::OfSize(double width, double height) {
    // Written as a negated "all hold" so that NaN, which fails every comparison, is rejected too.
    if (!(width > 0 && height > 0 && IsWritableReal(width) && IsWritableReal(height))) {
        TRACE_LOG("PDFPage::OfSize, Exception, a page of %g x %g points cannot be written. Sides must be "
                  "positive and at most %g",
                  width, height, kLargestReal);
        return nullptr;
    }
    return std::make_unique<PDFPage>(PDFRectangle{0, 0, width, height});
}

// Leaves the page without a context, so the next StartPageContentContext makes a new one.
std::unique_ptr<PageContentContext> PDFPage::TakeCurrentContentContext() {
    return std::move(contentContext_);
}

void PDFPage::SetCurrentContentContext(std::unique_ptr<PageContentContext> context) {
    contentContext_ = std::move(context);
}

} // namespace kestrel
