#include "content/PDFPage.h"

#include "content/PageContentContext.h"
#include "interface/TraceLog.h"

namespace kestrel {

PDFPage::PDFPage(const PDFRectangle& mediaBox) : mediaBox_(mediaBox) {}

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
