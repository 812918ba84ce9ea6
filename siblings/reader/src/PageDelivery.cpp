/*
 * Checks the request, opens the PDF from memory and renders the wanted pages one by one into a
 * single RenderedPage lent to the sink. Begin runs only after the request, document and page index
 * are accepted; a later rendering error leaves earlier pages delivered.
 */
#include "PageDelivery.h"

#include "MupdfSession.h"
#include "OpenedPdf.h"
#include "ReaderCodes.h"

namespace kpdfr {

int DeliverPages(const void* data, long long size, const PageRequest& request, PageSink& sink) {
    int code = CheckRenderRequest(request.pixelFormat, request.dpi);
    if (code != kOk) {
        return code;
    }
    MupdfSession session;
    OpenedPdf pdf(session.context());
    code = pdf.OpenMemory(data, size, request.password);
    if (code != kOk) {
        return code;
    }
    bool all = request.allPages;
    if (!all && (request.pageIndex < 0 || request.pageIndex >= pdf.pageCount())) {
        return kPageOutOfRange;
    }
    sink.Begin(pdf.pageCount());
    int first = all ? 0 : request.pageIndex;
    int last = all ? pdf.pageCount() - 1 : request.pageIndex;
    RenderedPage page;
    for (int index = first; index <= last; ++index) {
        code =
            RenderPageToDib(session.context(), pdf.document(), index, request.pixelFormat, request.dpi, page);
        if (code != kOk) {
            return code;
        }
        // A sink that wants no more pages is not an error: the result is still kOk.
        if (!sink.Deliver(page, index, pdf.pageCount())) {
            break;
        }
    }
    return kOk;
}

} // namespace kpdfr
