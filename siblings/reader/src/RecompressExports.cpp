// Scanned pages of a PDF: their pictures taken out at their own resolution, and painted anew.
#include "ExportGuard.h"
#include "MupdfSession.h"
#include "OpenedPdf.h"
#include "PageReplacement.h"
#include "PdfAssembly.h"
#include "ScanImage.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <vector>

using namespace kpdfr;

// A page that is no scan is not an error: the result is kOk and the callback is not called, which
// is how the host tells the two apart.
extern "C" KPDFR_API int ReadPdfScanImage(const unsigned char* data, long long size, const char* password,
                                          int pageIndex, void* userData, KpdfrScanCallback callback) {
    return GuardedCall([&] {
        if (callback == nullptr) {
            return static_cast<int>(kInvalidArgument);
        }
        MupdfSession session;
        OpenedPdf pdf(session.context());
        int code = pdf.OpenMemory(data, size, password);
        if (code != kOk) {
            return code;
        }
        bool scan = false;
        ScanFacts facts{};
        std::vector<unsigned char> dib;
        code = ReadScanImage(session.context(), pdf, pageIndex, scan, facts, dib);
        if (code == kOk && scan) {
            // Boxes are copied as left, bottom, right, top in user space, the order in which
            // ReadScanImage fills them.
            KpdfrScanImage image{};
            for (int i = 0; i < 4; ++i) {
                image.imageBox[i] = facts.imageBox[i];
                image.mediaBox[i] = facts.mediaBox[i];
            }
            image.bilevel = facts.bilevel;
            image.invisibleText = facts.invisibleText;
            // The DIB and the image record are locals of this call, so the host must copy them
            // before its callback returns.
            callback(userData, dib.data(), dib.size(), &image);
        }
        return code;
    });
}

extern "C" KPDFR_API int PdfReplacePageContents(const unsigned char* data, long long size,
                                                const char* password, const unsigned char* replacement,
                                                long long replacementSize, const int* pages, int pairCount,
                                                int keepText, void* context, KpdfrPdfWriter writer) {
    return GuardedCall([&] {
        // A null page list is accepted only together with a count of zero.
        if (writer == nullptr || pairCount < 0 || (pairCount > 0 && pages == nullptr)) {
            return static_cast<int>(kInvalidArgument);
        }
        MupdfSession session;
        fz_context* ctx = session.context();
        OpenedPdf target(ctx), source(ctx);
        int code = target.OpenMemory(data, size, password);
        // An encrypted target is refused even when the password opened it, and before the
        // replacement is read.
        if (code == kOk && target.encrypted()) {
            code = kUnsupported;
        }
        if (code == kOk) {
            code = source.OpenMemory(replacement, replacementSize, nullptr);
        }
        std::vector<std::pair<int, int>> pairs;
        // pages is a flat list of pairs: with pairCount 2, the numbers 0, 2, 5, 3 become (0, 2)
        // and (5, 3), so it must hold twice pairCount entries.
        for (int i = 0; i < pairCount; ++i) {
            pairs.emplace_back(pages[2 * i], pages[2 * i + 1]);
        }
        if (code == kOk) {
            code = ReplacePageContents(ctx, target, source, pairs, keepText != 0);
        }
        // The writer is reached only after every step has succeeded, so a failure hands the host
        // no partly changed file.
        return code == kOk ? HandOverPdf(ctx, target.pdf(), context, writer) : code;
    });
}
