#include "content/PageContentContext.h"

#include "content/PDFPage.h"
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
}

Status PageContentContext::Finish() {
    if (!stream_)
        return Status::Success;
    const Status status = objects_.CloseStream(*stream_);
    stream_.reset();
    writer_.SetStream(nullptr);
    return status;
}

} // namespace kestrel
