/*
 * Gives a page its content streams, one for each context that draws something.
 * StartPageContentContext makes or returns the page's context, EnsureStream opens the stream late,
 * and EndPageContentContext closes it and destroys the context.
 */
#include "content/PageContentContext.h"

#include "content/PDFPage.h"
#include "engine/DocumentContext.h"
#include "engine/ObjectsContext.h"

namespace kestrel {

PageContentContext::PageContentContext(PDFPage& page, ObjectsContext& objects)
    : page_(page), objects_(objects) {}

PageContentContext::~PageContentContext() = default;

ResourcesDictionary& PageContentContext::Resources() {
    return page_.Resources();
}

void PageContentContext::EnsureStream() {
    if (stream_)
        return;
    const ObjectId id = objects_.OpenIndirectObject();
    page_.AddContentStreamReference(id);
    stream_ = objects_.OpenStream(nullptr, false);
    writer_.SetStream(stream_->Stream());
    // The page's streams are one content: each undoes its own scale at its end.
    if (page_.UserUnit() != 1) {
        // stream_ is already set, so a call back into EnsureStream from these operators returns at
        // once. With a user unit of 2 the scale is 0.5: 100 points become 50 units of 2 points
        // each.
        q();
        const double scale = 1 / page_.UserUnit();
        cm(scale, 0, 0, scale, 0, 0);
    }
}

Status PageContentContext::Finish() {
    // Nothing was drawn, so the page gets no stream and there is nothing to close.
    if (!stream_)
        return Status::Success;
    // Matches the "q" from EnsureStream and must be written while the stream is still open.
    if (page_.UserUnit() != 1)
        Q();
    const Status status = objects_.CloseStream(*stream_);
    stream_.reset();
    writer_.SetStream(nullptr);
    return status;
}

PageContentContext* StartPageContentContext(DocumentContext& document, PDFPage& page) {
    if (!page.CurrentContentContext()) {
        page.SetCurrentContentContext(std::make_unique<PageContentContext>(page, document.Objects()));
        FollowArchivalRules(document, *page.CurrentContentContext());
    }
    return page.CurrentContentContext();
}

Status EndPageContentContext(PageContentContext* context) {
    if (!context)
        return Status::Failure;
    const Status status = context->Finish();
    // Fetched before the context goes, since the page is reached through it.
    PDFPage& page = context->Page();
    page.TakeCurrentContentContext(); // destroys the context
    return status;
}

} // namespace kestrel
