#include "GraftPreparation.h"

namespace kpdfr {
namespace {

// Page trees deeper than this are not walked up further; their upper nodes are then left unmarked.
constexpr int kMaxTreeDepth = 64;

void Push(fz_context* ctx, GraftWalk& walk, pdf_obj* obj) {
    if (!pdf_is_indirect(ctx, obj) && !pdf_is_dict(ctx, obj) && !pdf_is_array(ctx, obj)) {
        return;
    }
    if (walk.pendingCount == walk.pendingCapacity) {
        int capacity = walk.pendingCapacity == 0 ? 64 : walk.pendingCapacity * 2;
        walk.pending = fz_realloc_array(ctx, walk.pending, capacity, pdf_obj*);
        walk.pendingCapacity = capacity;
    }
    walk.pending[walk.pendingCount++] = obj;
}

int ObjectNumber(fz_context* ctx, const GraftWalk& walk, pdf_obj* obj) {
    int num = pdf_is_indirect(ctx, obj) ? pdf_to_num(ctx, obj) : 0;
    return num > 0 && num < walk.objectCount ? num : 0;
}

bool IsPageTreeNode(fz_context* ctx, pdf_obj* dict) {
    pdf_obj* type = pdf_dict_get(ctx, dict, PDF_NAME(Type));
    return pdf_name_eq(ctx, type, PDF_NAME(Page)) || pdf_name_eq(ctx, type, PDF_NAME(Pages));
}

// Only the pages taken and the nodes above them are marked beforehand (the others are not read unless
// something refers to them); an object not yet walked is read here to tell whether it is a page.
bool IsPageTreeReference(fz_context* ctx, GraftWalk& walk, pdf_obj* obj) {
    int num = ObjectNumber(ctx, walk, obj);
    if (num == 0 || walk.pageTree[num] != 0) {
        return num != 0;
    }
    if (walk.seen[num] == 0 && IsPageTreeNode(ctx, obj)) {
        walk.pageTree[num] = 1;
        return true;
    }
    return false;
}

// What takes the place of a reference to a page tree node at index of an array: at the start, the page's
// index, or -1 for a page not taken (or a node that is no page).
pdf_obj* InPlaceOfPage(fz_context* ctx, const GraftWalk& walk, pdf_obj* reference, int index) {
    if (index != 0 || walk.pageIndices == nullptr) {
        return PDF_NULL;
    }
    return pdf_new_int(ctx, FindPosition(*walk.pageIndices, pdf_to_num(ctx, reference)));
}

// Children are taken after the length is settled: the old /Length value is dropped by the change. A page
// keeps its /Parent and /Annots; anything else loses its references to pages.
void PushChildren(fz_context* ctx, GraftWalk& walk, pdf_obj* obj, bool pageTree) {
    if (pdf_is_array(ctx, obj)) {
        for (int i = 0; i < pdf_array_len(ctx, obj); ++i) {
            pdf_obj* child = pdf_array_get(ctx, obj, i);
            if (IsPageTreeReference(ctx, walk, child)) {
                pdf_array_put_drop(ctx, obj, i, InPlaceOfPage(ctx, walk, child, i));
            } else {
                Push(ctx, walk, child);
            }
        }
        return;
    }
    for (int i = pdf_dict_len(ctx, obj) - 1; i >= 0; --i) {
        pdf_obj* key = pdf_dict_get_key(ctx, obj, i);
        pdf_obj* child = pdf_dict_get_val(ctx, obj, i);
        if (pageTree &&
            (pdf_name_eq(ctx, key, PDF_NAME(Parent)) || pdf_name_eq(ctx, key, PDF_NAME(Annots)))) {
            continue;
        }
        if (IsPageTreeReference(ctx, walk, child)) {
            pdf_dict_del(ctx, obj, key);
        } else {
            Push(ctx, walk, child);
        }
    }
}

void AllocateMarks(fz_context* ctx, pdf_document* doc, GraftWalk& walk) {
    if (walk.seen == nullptr) {
        walk.objectCount = pdf_xref_len(ctx, doc);
        walk.seen = static_cast<unsigned char*>(fz_calloc(ctx, static_cast<size_t>(walk.objectCount), 1));
        walk.pageTree = static_cast<unsigned char*>(fz_calloc(ctx, static_cast<size_t>(walk.objectCount), 1));
    }
}

} // namespace

void MarkPageTree(fz_context* ctx, pdf_document* doc, const PageObjects& pages, GraftWalk& walk) {
    AllocateMarks(ctx, doc, walk);
    for (int page = 0; page < pages.count; ++page) {
        pdf_obj* node = pages.pages[page];
        for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
            int num = ObjectNumber(ctx, walk, node);
            if (num == 0 || walk.pageTree[num] != 0) {
                break;
            }
            walk.pageTree[num] = 1;
            node = pdf_dict_get(ctx, node, PDF_NAME(Parent));
        }
    }
}

void PrepareForGraft(fz_context* ctx, pdf_document* doc, pdf_obj* start, long long fileSize,
                     GraftWalk& walk) {
    AllocateMarks(ctx, doc, walk);
    Push(ctx, walk, start);
    while (walk.pendingCount > 0) {
        pdf_obj* obj = walk.pending[--walk.pendingCount];
        bool pageTree = false;
        if (pdf_is_indirect(ctx, obj)) {
            int num = ObjectNumber(ctx, walk, obj);
            if (num == 0 || walk.seen[num] != 0) {
                continue;
            }
            walk.seen[num] = 1;
            pageTree = walk.pageTree[num] != 0;
            bool stream = pdf_is_stream(ctx, obj);
            obj = pdf_resolve_indirect(ctx, obj);
            // The raw loading reads /Length as an int, as this does.
            int length = pdf_dict_get_int(ctx, obj, PDF_NAME(Length));
            if (stream && (length < 0 || length > fileSize)) {
                pdf_dict_put_int(ctx, obj, PDF_NAME(Length), 0);
            }
        }
        PushChildren(ctx, walk, obj, pageTree || IsPageTreeNode(ctx, obj));
    }
}

void FreeGraftWalk(fz_context* ctx, GraftWalk& walk) {
    fz_free(ctx, walk.seen);
    fz_free(ctx, walk.pageTree);
    fz_free(ctx, walk.pending);
    walk = GraftWalk{};
}

} // namespace kpdfr
