#pragma once

#include "content/AbstractContentContext.h"

#include <memory>

namespace kestrel {

class DocumentContext;
class ObjectsContext;
class PDFPage;
class PdfStreamObject;

// Draws on a page, in points; opens the page's next content stream at the first operator. On a page with
// a user unit the stream starts by scaling points down to the page's units.
class PageContentContext : public AbstractContentContext {
public:
    PageContentContext(PDFPage& page, ObjectsContext& objects);
    ~PageContentContext() override;

    ResourcesDictionary& Resources() override;
    PDFPage& Page() const { return page_; }
    // Closes the stream if one was opened.
    Status Finish();

protected:
    void EnsureStream() override;

private:
    PDFPage& page_;
    ObjectsContext& objects_;
    std::unique_ptr<PdfStreamObject> stream_;
};

// The page's content context, made on first use; it lives until EndPageContentContext.
PageContentContext* StartPageContentContext(DocumentContext& document, PDFPage& page);
// Finishes the context and destroys it.
Status EndPageContentContext(PageContentContext* context);

} // namespace kestrel
