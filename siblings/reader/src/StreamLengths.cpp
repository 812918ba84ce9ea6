/*
 * Walks the objects reachable from a start object and zeroes the stream lengths that cannot be
 * right. The walk keeps its own stack in StreamWalk instead of recursing, so deeply nested files
 * do not use up the call stack. The marks in the same struct last between calls, so several starts
 * in one document share the work, and a walk must not be carried over to another document.
 */
#include "StreamLengths.h"

namespace kpdfr {
namespace {

void Push(fz_context* ctx, StreamWalk& walk, pdf_obj* obj) {
    if (!pdf_is_indirect(ctx, obj) && !pdf_is_dict(ctx, obj) && !pdf_is_array(ctx, obj)) {
        return;
    }
    if (walk.pendingCount == walk.pendingCapacity) {
        int capacity = walk.pendingCapacity == 0 ? 64 : walk.pendingCapacity * 2;
        // The capacity is raised only after the reallocation, which may throw and then leaves the
        // old array and its count valid.
        walk.pending = fz_realloc_array(ctx, walk.pending, capacity, pdf_obj*);
        walk.pendingCapacity = capacity;
    }
    walk.pending[walk.pendingCount++] = obj;
}

bool IsPageTreeNode(fz_context* ctx, pdf_obj* dict) {
    pdf_obj* type = pdf_dict_get(ctx, dict, PDF_NAME(Type));
    return pdf_name_eq(ctx, type, PDF_NAME(Page)) || pdf_name_eq(ctx, type, PDF_NAME(Pages));
}

// Children are taken after the length is settled: the old /Length value is dropped by the change.
void PushChildren(fz_context* ctx, StreamWalk& walk, pdf_obj* obj) {
    if (pdf_is_array(ctx, obj)) {
        for (int i = 0; i < pdf_array_len(ctx, obj); ++i) {
            Push(ctx, walk, pdf_array_get(ctx, obj, i));
        }
        return;
    }
    bool pageTree = IsPageTreeNode(ctx, obj);
    for (int i = 0; i < pdf_dict_len(ctx, obj); ++i) {
        // Following /Parent would lead from one page to the whole tree and so to every other page.
        if (!(pageTree && pdf_name_eq(ctx, pdf_dict_get_key(ctx, obj, i), PDF_NAME(Parent)))) {
            Push(ctx, walk, pdf_dict_get_val(ctx, obj, i));
        }
    }
}

} // namespace

void SettleStreamLengths(fz_context* ctx, pdf_document* doc, pdf_obj* start, long long fileSize,
                         StreamWalk& walk) {
    if (walk.seen == nullptr) {
        walk.seenCount = pdf_xref_len(ctx, doc);
        walk.seen = static_cast<unsigned char*>(fz_calloc(ctx, static_cast<size_t>(walk.seenCount), 1));
    }
    Push(ctx, walk, start);
    while (walk.pendingCount > 0) {
        pdf_obj* obj = walk.pending[--walk.pendingCount];
        if (pdf_is_indirect(ctx, obj)) {
            int num = pdf_to_num(ctx, obj);
            // Skips numbers outside the marks, which are sized once on the first call, and objects
            // already walked.
            if (num <= 0 || num >= walk.seenCount || walk.seen[num] != 0) {
                continue;
            }
            // Marked before its children are pushed, so that reference cycles end.
            walk.seen[num] = 1;
            // Asked of the reference, because MuPDF tells a stream by its object number.
            bool stream = pdf_is_stream(ctx, obj);
            obj = pdf_resolve_indirect(ctx, obj);
            // The raw loading reads /Length as an int, as this does.
            int length = pdf_dict_get_int(ctx, obj, PDF_NAME(Length));
            // With a fileSize of 1000, lengths of -1 and 1001 become 0 while 1000 stays.
            if (stream && (length < 0 || length > fileSize)) {
                pdf_dict_put_int(ctx, obj, PDF_NAME(Length), 0);
            }
        }
        PushChildren(ctx, walk, obj);
    }
}

void FreeStreamWalk(fz_context* ctx, StreamWalk& walk) {
    fz_free(ctx, walk.seen);
    fz_free(ctx, walk.pending);
    walk = StreamWalk{};
}

} // namespace kpdfr
