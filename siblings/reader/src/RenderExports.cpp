// Rendering pages of a PDF in memory to packed DIBs handed to callbacks.
#include "ExportGuard.h"
#include "PageDelivery.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <cmath>

using namespace kpdfr;

namespace {

// The sibling of the writer library: the page count through a setter, then each page.
class CallbackSink : public PageSink {
public:
    // The callback takes a whole number, so the resolution is rounded here and not cut off: 299.6
    // is reported as 300. The rendering itself uses the unrounded value in the request.
    CallbackSink(void* context, KpdfrPageCountSetter setter, KpdfrPageCallback page, double dpi)
        : context_(context), setter_(setter), page_(page), dpi_(static_cast<int>(std::lround(dpi))) {}

    // The setter is optional; the page callback is not, and DeliverToCallbacks has checked it.
    void Begin(int pageCount) override {
        if (setter_ != nullptr) {
            setter_(context_, pageCount);
        }
    }

    // The total is left out because Begin has already reported it. Returning true each time means
    // that this kind of host cannot stop the rendering.
    bool Deliver(const RenderedPage& page, int pageIndex, int) override {
        page_(0, context_, page.dib.data(), pageIndex, page.width, page.height, page.bitsPerPixel,
              static_cast<int>(page.dib.size()), dpi_);
        return true;
    }

private:
    void* context_;
    KpdfrPageCountSetter setter_;
    KpdfrPageCallback page_;
    int dpi_;
};

// The host's own callback, which may stop the rendering.
class StoppableSink : public PageSink {
public:
    StoppableSink(void* userData, KpdfrPageExCallback page) : userData_(userData), page_(page) {}

    // Nothing to announce: this callback gets the page count with each page.
    void Begin(int) override {}

    // The host answers 0 to go on; any other value makes this false, which asks for the rendering
    // to stop. The pixels still belong to the RenderedPage, so the host must copy what it keeps.
    bool Deliver(const RenderedPage& page, int pageIndex, int pageCount) override {
        return page_(userData_, page.dib.data(), static_cast<int>(page.dib.size()), pageIndex, pageCount,
                     page.width, page.height, page.bitsPerPixel) == 0;
    }

private:
    void* userData_;
    KpdfrPageExCallback page_;
};

// Shared by the two exports with a setter. The null check comes before any work on the PDF, and
// the sink lives on the stack, as it is needed only while DeliverPages runs.
int DeliverToCallbacks(const unsigned char* data, int size, const PageRequest& request, void* context,
                       KpdfrPageCountSetter setter, KpdfrPageCallback page) {
    return GuardedCall([&] {
        if (page == nullptr) {
            return static_cast<int>(kInvalidArgument);
        }
        CallbackSink sink(context, setter, page, request.dpi);
        return DeliverPages(data, size, request, sink);
    });
}

// The same path for the two Ex exports, with the sink that can stop.
int DeliverToHost(const unsigned char* data, int size, const PageRequest& request, void* userData,
                  KpdfrPageExCallback page) {
    return GuardedCall([&] {
        if (page == nullptr) {
            return static_cast<int>(kInvalidArgument);
        }
        StoppableSink sink(userData, page);
        return DeliverPages(data, size, request, sink);
    });
}

} // namespace

// The braces fill a PageRequest by position: format, resolution, whether all pages are wanted,
// page index, password. The last pointer parameter is accepted but ignored.
extern "C" KPDFR_API int ReadPdfStreamPageToImage(const unsigned char* data, int size, int pixelFormat,
                                                  double dpi, int pageIndex, const char* password,
                                                  void* context, KpdfrPageCountSetter setter,
                                                  KpdfrPageCallback page, void*) {
    return DeliverToCallbacks(data, size, {pixelFormat, dpi, false, pageIndex, password}, context, setter,
                              page);
}

// Here dpi comes before pixelFormat, the reverse of the single-page export. Both are numbers that
// convert silently, so a swapped call would still compile. The page index 0 only fills its place
// in the request.
extern "C" KPDFR_API int ReadAllPdfStreamPageToImage(const unsigned char* data, int size, double dpi,
                                                     int pixelFormat, const char* password, void* context,
                                                     KpdfrPageCountSetter setter, KpdfrPageCallback page,
                                                     void*) {
    return DeliverToCallbacks(data, size, {pixelFormat, dpi, true, 0, password}, context, setter, page);
}

extern "C" KPDFR_API int ReadPdfStreamPageToImageEx(const unsigned char* data, int size, int pixelFormat,
                                                    double dpi, int pageIndex, const char* password,
                                                    void* userData, KpdfrPageExCallback page) {
    return DeliverToHost(data, size, {pixelFormat, dpi, false, pageIndex, password}, userData, page);
}

// Takes dpi first as well, while the request keeps its own order.
extern "C" KPDFR_API int ReadAllPdfStreamPageToImageEx(const unsigned char* data, int size, double dpi,
                                                       int pixelFormat, const char* password, void* userData,
                                                       KpdfrPageExCallback page) {
    return DeliverToHost(data, size, {pixelFormat, dpi, true, 0, password}, userData, page);
}
