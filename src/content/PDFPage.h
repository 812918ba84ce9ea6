#pragma once

#include "engine/PageDictionary.h"

#include <memory>

namespace kestrel {

class PageContentContext;

// One page being built: its page dictionary and the content stream being drawn on it.
class PDFPage : public PageDictionary {
public:
    explicit PDFPage(const PDFRectangle& mediaBox);
    ~PDFPage();

    // A page of width x height points for the host; none (logged) unless both are positive numbers no
    // larger than kLargestReal.
    static std::unique_ptr<PDFPage> OfSize(double width, double height);

    PageContentContext* CurrentContentContext() const { return contentContext_.get(); }
    void SetCurrentContentContext(std::unique_ptr<PageContentContext> context);
    std::unique_ptr<PageContentContext> TakeCurrentContentContext();

private:
    std::unique_ptr<PageContentContext> contentContext_;
};

} // namespace kestrel
