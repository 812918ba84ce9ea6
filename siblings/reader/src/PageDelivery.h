// Rendering pages of a PDF in memory one after the other and handing each to a receiver.
#pragma once

#include "PageRasterizer.h"

namespace kpdfr {

class PageSink {
public:
    virtual ~PageSink() = default;
    // Called once with the document's page count before the first page.
    virtual void Begin(int pageCount) = 0;
    // False stops the rendering.
    virtual bool Deliver(const RenderedPage& page, int pageIndex, int pageCount) = 0;
};

struct PageRequest {
    int pixelFormat;
    double dpi;
    bool allPages;
    int pageIndex; // when not allPages
    const char* password;
};

// 4 for a bad request or input, 801/802 when the input cannot be opened, 803 for a page index
// outside the document (nothing is delivered then), 804 when a page fails to render.
int DeliverPages(const void* data, long long size, const PageRequest& request, PageSink& sink);

} // namespace kpdfr
