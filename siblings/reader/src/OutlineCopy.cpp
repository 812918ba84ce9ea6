/*
 * Copies a source's outline tree into a new document and hangs the result from that document's
 * catalog. CopyOutline makes one item for the source and walks the source's items depth first. An
 * item is written after its children, because their object numbers and visible line count go into
 * it, and it is kept only when it leads somewhere or a child was kept. PlaceOutlines then takes
 * the array of these source items and either lifts a single source's items to the top level or
 * links the sources as siblings.
 */
#include "OutlineCopy.h"

#include <initializer_list>

namespace kpdfr {
namespace {

// Deeper outlines are cut there.
constexpr int kMaxOutlineDepth = 64;

struct OutlineCopying {
    const OutlineSource& source;
    const PageMapping& mapping;
    pdf_graft_map* map;
    GraftWalk& walk;
    unsigned char* visited; // by object number of the source's items
    int objectCount;
};

// New items in a chain of siblings, by object number (0: none), and how many lines they show when their
// parent is open.
struct ItemChain {
    // Numbers instead of pdf_obj pointers, so a chain owns nothing that would have to be dropped
    // when a MuPDF error jumps past it.
    int first = 0;
    int last = 0;
    int visible = 0;
};

// dict must already belong to the document that number counts in, since the reference is made for
// that document.
void PutReference(fz_context* ctx, pdf_obj* dict, pdf_obj* key, int number) {
    pdf_dict_put_drop(ctx, dict, key, pdf_new_indirect(ctx, pdf_get_bound_document(ctx, dict), number, 0));
}

// True when the item should be copied. A referenced item is marked, so a loop through /Next or
// /First ends when it comes back to it. An item written directly in its parent has no number to
// mark and passes whenever it is a dictionary.
bool FirstVisit(fz_context* ctx, OutlineCopying& copying, pdf_obj* item) {
    int num = pdf_is_indirect(ctx, item) ? pdf_to_num(ctx, item) : 0;
    if (num <= 0 || num >= copying.objectCount || copying.visited[num] != 0) {
        return num == 0 && pdf_is_dict(ctx, item);
    }
    copying.visited[num] = 1;
    return pdf_is_dict(ctx, item);
}

// The preparation has to come before the graft. The result is a new reference that the caller must
// drop or hand on.
pdf_obj* Grafted(fz_context* ctx, OutlineCopying& copying, pdf_obj* obj) {
    PrepareForGraft(ctx, copying.source.pdf, obj, copying.source.size, copying.walk);
    return pdf_graft_mapped_object(ctx, copying.map, obj);
}

// Where the new item leads, as a new value for key: the mapped destination (/Dest), or the action (/A)
// when it is not a GoTo. Null when it leads nowhere in the new document.
pdf_obj* CopyTarget(fz_context* ctx, OutlineCopying& copying, pdf_obj* item, pdf_obj*& key) {
    pdf_obj* destination = DestinationOf(ctx, item);
    if (destination != nullptr) {
        key = PDF_NAME(Dest);
        return MapDestination(ctx, copying.mapping, destination);
    }
    pdf_obj* action = pdf_dict_get(ctx, item, PDF_NAME(A));
    // A GoTo that gets here gave no destination, so it is treated as leading nowhere and its
    // action is not grafted.
    if (!pdf_is_dict(ctx, action) || GoToAction(ctx, item) != nullptr) {
        return nullptr;
    }
    key = PDF_NAME(A);
    return Grafted(ctx, copying, action);
}

void SetParent(fz_context* ctx, pdf_obj* first, pdf_obj* parent) {
    for (pdf_obj* item = first; item != nullptr; item = pdf_dict_get(ctx, item, PDF_NAME(Next))) {
        pdf_dict_put(ctx, item, PDF_NAME(Parent), parent);
    }
}

// Hangs a chain below parent; open or closed as /Count tells the readers.
void Adopt(fz_context* ctx, pdf_obj* parent, const ItemChain& children, bool open) {
    // An empty chain leaves parent without /First, which is how PlaceOutlines recognises a source
    // that has no outline.
    if (children.first == 0) {
        return;
    }
    PutReference(ctx, parent, PDF_NAME(First), children.first);
    PutReference(ctx, parent, PDF_NAME(Last), children.last);
    // With three visible lines below it, an open parent gets 3 and a closed one -3.
    pdf_dict_put_int(ctx, parent, PDF_NAME(Count), open ? children.visible : -children.visible);
    // This follows /Next, so the chain must be complete by now; an item appended later would have
    // no /Parent.
    SetParent(ctx, pdf_dict_get(ctx, parent, PDF_NAME(First)), parent);
}

// item is a reference.
void Append(fz_context* ctx, ItemChain& chain, pdf_obj* item, int visible) {
    if (chain.last != 0) {
        pdf_obj* last = pdf_new_indirect(ctx, pdf_get_bound_document(ctx, item), chain.last, 0);
        fz_try(ctx) {
            pdf_dict_put(ctx, last, PDF_NAME(Next), item);
            pdf_dict_put(ctx, item, PDF_NAME(Prev), last);
        }
        fz_always(ctx) {
            pdf_drop_obj(ctx, last);
        }
        fz_catch(ctx) {
            fz_rethrow(ctx);
        }
    } else {
        chain.first = pdf_to_num(ctx, item);
    }
    chain.last = pdf_to_num(ctx, item);
    chain.visible += visible;
}

// Adds to chain a new item for item, with its kept children and target (taken over).
void AppendCopy(fz_context* ctx, OutlineCopying& copying, ItemChain& chain, pdf_obj* item,
                const ItemChain& children, pdf_obj* targetKey, pdf_obj* target) {
    // Assigned inside fz_try and read in fz_always, so it needs fz_var to keep its value across a
    // jump.
    pdf_obj* copy = nullptr;
    fz_var(copy);
    fz_try(ctx) {
        copy = pdf_add_new_dict(ctx, copying.mapping.destination, 8);
        if (target != nullptr) {
            pdf_dict_put(ctx, copy, targetKey, target);
        }
        pdf_obj* title = pdf_dict_get(ctx, item, PDF_NAME(Title));
        // A title is written in any case, empty when the source's is not a string.
        pdf_dict_put_drop(ctx, copy, PDF_NAME(Title),
                          pdf_is_string(ctx, title) ? Grafted(ctx, copying, title)
                                                    : pdf_new_string(ctx, "", 0));
        for (pdf_obj* key : {PDF_NAME(C), PDF_NAME(F)}) {
            pdf_obj* value = pdf_dict_get(ctx, item, key);
            if (pdf_is_array(ctx, value) || pdf_is_int(ctx, value)) {
                pdf_dict_put_drop(ctx, copy, key, Grafted(ctx, copying, value));
            }
        }
        // Only the sign of the source's /Count is used; the number is counted again because
        // children may have been left out.
        bool open = pdf_dict_get_int(ctx, item, PDF_NAME(Count)) > 0;
        Adopt(ctx, copy, children, open);
        // An open item with three visible lines below it adds 4 to its chain, a closed one adds 1.
        Append(ctx, chain, copy, 1 + (open ? children.visible : 0));
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, copy);
        // Dropped on failure too, so CopyItems must not touch target after the call.
        pdf_drop_obj(ctx, target);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

ItemChain CopyItems(fz_context* ctx, OutlineCopying& copying, pdf_obj* item, int depth) {
    ItemChain chain;
    // An item that fails FirstVisit ends the chain, and the siblings after it are not reached.
    for (; item != nullptr && FirstVisit(ctx, copying, item);
         item = pdf_dict_get(ctx, item, PDF_NAME(Next))) {
        ItemChain children;
        if (depth < kMaxOutlineDepth) {
            children = CopyItems(ctx, copying, pdf_dict_get(ctx, item, PDF_NAME(First)), depth + 1);
        }
        pdf_obj* targetKey = nullptr;
        pdf_obj* target = CopyTarget(ctx, copying, item, targetKey);
        // An item that lost its target stays as a plain heading while a child is kept, so the
        // child keeps its place in the tree.
        if (target == nullptr && children.first == 0) {
            continue;
        }
        AppendCopy(ctx, copying, chain, item, children, targetKey, target);
    }
    return chain;
}

// The visible lines below an open item, as its /Count says.
int VisibleBelow(fz_context* ctx, pdf_obj* item) {
    int count = pdf_dict_get_int(ctx, item, PDF_NAME(Count));
    return count > 0 ? count : 0;
}

} // namespace

pdf_obj* CopyOutline(fz_context* ctx, const OutlineSource& source, const PageMapping& mapping,
                     pdf_graft_map* map, GraftWalk& walk) {
    pdf_obj* sourceItem = pdf_add_new_dict(ctx, mapping.destination, 4);
    unsigned char* visited = nullptr;
    fz_var(visited);
    fz_try(ctx) {
        pdf_dict_put_text_string(ctx, sourceItem, PDF_NAME(Title), source.title);
        pdf_obj* destination = pdf_dict_put_array(ctx, sourceItem, PDF_NAME(Dest), 2);
        pdf_array_push_drop(ctx, destination,
                            PageReference(ctx, mapping.destination, DestinationPage(mapping, mapping.first)));
        pdf_array_push(ctx, destination, PDF_NAME(Fit));
        int objectCount = pdf_xref_len(ctx, source.pdf);
        // Zeroed, so no item counts as visited, and sized by the source's object numbers so that
        // they index it directly.
        visited = static_cast<unsigned char*>(fz_calloc(ctx, static_cast<size_t>(objectCount), 1));
        OutlineCopying copying{source, mapping, map, walk, visited, objectCount};
        pdf_obj* outlines = pdf_dict_getp(ctx, pdf_trailer(ctx, source.pdf), "Root/Outlines");
        Adopt(ctx, sourceItem, CopyItems(ctx, copying, pdf_dict_get(ctx, outlines, PDF_NAME(First)), 0),
              true);
    }
    fz_always(ctx) {
        fz_free(ctx, visited);
    }
    fz_catch(ctx) {
        // Dropped only on failure; on success the caller owns the reference.
        pdf_drop_obj(ctx, sourceItem);
        fz_rethrow(ctx);
    }
    return sourceItem;
}

void PlaceOutlines(fz_context* ctx, pdf_document* doc, pdf_obj* sourceItems) {
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
    bool any = false;
    for (int i = 0; i < pdf_array_len(ctx, sourceItems); ++i) {
        // Source items alone make no outline: at least one must have children, otherwise /Outlines
        // is removed.
        any = any || pdf_dict_get(ctx, pdf_array_get(ctx, sourceItems, i), PDF_NAME(First)) != nullptr;
    }
    if (!any) {
        pdf_dict_del(ctx, root, PDF_NAME(Outlines));
        return;
    }
    pdf_obj* outlines = pdf_add_new_dict(ctx, doc, 4);
    // The catalog takes over the reference, and outlines stays usable as a borrowed pointer.
    pdf_dict_put_drop(ctx, root, PDF_NAME(Outlines), outlines);
    pdf_dict_put(ctx, outlines, PDF_NAME(Type), PDF_NAME(Outlines));
    if (pdf_array_len(ctx, sourceItems) == 1) {
        pdf_obj* only = pdf_array_get(ctx, sourceItems, 0);
        // A single source needs no level of its own, so its items go straight below the outline
        // root and their /Parent changes to it.
        ItemChain items{pdf_to_num(ctx, pdf_dict_get(ctx, only, PDF_NAME(First))),
                        pdf_to_num(ctx, pdf_dict_get(ctx, only, PDF_NAME(Last))), VisibleBelow(ctx, only)};
        Adopt(ctx, outlines, items, true);
        return;
    }
    ItemChain chain;
    for (int i = 0; i < pdf_array_len(ctx, sourceItems); ++i) {
        pdf_obj* item = pdf_array_get(ctx, sourceItems, i);
        // If an earlier call placed this item alone, its children have the outline root as
        // /Parent; this points them back to the item.
        SetParent(ctx, pdf_dict_get(ctx, item, PDF_NAME(First)), item);
        // A link left by an earlier call would otherwise survive on the item that is now last.
        pdf_dict_del(ctx, item, PDF_NAME(Next));
        // Two sources with five and no visible lines add 6 and 1, so the root's /Count is 7.
        Append(ctx, chain, item, 1 + VisibleBelow(ctx, item));
    }
    Adopt(ctx, outlines, chain, true);
}

} // namespace kpdfr
