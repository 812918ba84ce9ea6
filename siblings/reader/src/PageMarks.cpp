/*
 * Runs a page's content stream through a MuPDF processor whose callbacks only keep score.
 * ReadPageMarks sets up the processor and its first graphics state; the q, Q, cm and Tr callbacks
 * then maintain a stack of states, while the text and image callbacks read its top and write
 * straight into the caller's marks. Forms run through the same processor, so they share the stack
 * and the marks. The callbacks take the top state unchecked, so the stack must not be empty while
 * contents run.
 */
#include "PageMarks.h"

#include <new>
#include <vector>

namespace kpdfr {
namespace {

// An image covering this share of the page counts as the page itself (scanners leave margins
// of a few pixels, and crop boxes rarely match the image exactly).
constexpr float kPageSizedShare = 0.9f;

struct KindProcessor {
    // Must stay the first member: MuPDF hands the callbacks a pdf_processor pointer, and Kinds
    // casts it back to the whole struct.
    pdf_processor super;
    struct State {
        fz_matrix ctm;
        int renderMode;
    };
    std::vector<State> states;
    pdf_document* doc;
    fz_rect pageBox;
    PageMarks* marks;
};

KindProcessor* Kinds(pdf_processor* proc) {
    return reinterpret_cast<KindProcessor*>(proc);
}

float Area(fz_rect rect) {
    // Disjoint boxes can intersect to an inverted one, whose two negative sides would multiply to
    // a positive area; hence the test.
    return fz_is_empty_rect(rect) ? 0.0f : (rect.x1 - rect.x0) * (rect.y1 - rect.y0);
}

void NoteImage(pdf_processor* proc) {
    KindProcessor* kinds = Kinds(proc);
    ++kinds->marks->images;
    fz_rect covered =
        fz_intersect_rect(fz_transform_rect(fz_unit_rect, kinds->states.back().ctm), kinds->pageBox);
    // On a 600 by 800 page the threshold is 432000: an image covering 590 by 780 (460200) counts,
    // one covering 500 by 800 (400000) does not. A rotated image is measured by its bounding box.
    if (Area(covered) >= kPageSizedShare * Area(kinds->pageBox)) {
        ++kinds->marks->pageSizedImages;
    }
}

// Text in render mode 3 is neither filled, stroked nor clipped: an OCR layer.
void NoteText(pdf_processor* proc, size_t length) {
    KindProcessor* kinds = Kinds(proc);
    if (length == 0) {
        return;
    }
    if (kinds->states.back().renderMode == 3) {
        kinds->marks->invisibleText = true;
    } else {
        kinds->marks->visibleText = true;
    }
}

// No C++ exception may cross MuPDF's interpreter: a failed allocation is thrown as MuPDF's.
template <typename Allocation> void AllocateOrThrow(fz_context* ctx, Allocation&& allocation) {
    bool done = true;
    try {
        allocation();
    } catch (const std::bad_alloc&) {
        done = false;
    }
    // fz_throw leaves by longjmp, which must not jump out of an unfinished C++ handler, so the
    // throw waits until the catch block has ended.
    if (!done) {
        fz_throw(ctx, FZ_ERROR_MEMORY, "no memory for the graphics state");
    }
}

void SaveState(fz_context* ctx, pdf_processor* proc) {
    AllocateOrThrow(ctx, [proc] { Kinds(proc)->states.push_back(Kinds(proc)->states.back()); });
}
void RestoreState(fz_context*, pdf_processor* proc) {
    // The first state stays, so a Q without its q cannot empty the stack.
    if (Kinds(proc)->states.size() > 1) {
        Kinds(proc)->states.pop_back();
    }
}
void Concat(fz_context*, pdf_processor* proc, float a, float b, float c, float d, float e, float f) {
    fz_matrix& ctm = Kinds(proc)->states.back().ctm;
    // The new matrix applies first: under a scale of 2, a cm that moves by 10 shifts the origin by
    // 20, not by 10.
    ctm = fz_concat(fz_make_matrix(a, b, c, d, e, f), ctm);
}
void RenderMode(fz_context*, pdf_processor* proc, int render) {
    Kinds(proc)->states.back().renderMode = render;
}
void ShowArray(fz_context* ctx, pdf_processor* proc, pdf_obj* array) {
    for (int i = 0; i < pdf_array_len(ctx, array); ++i) {
        pdf_obj* item = pdf_array_get(ctx, array, i);
        if (pdf_is_string(ctx, item)) {
            NoteText(proc, pdf_to_str_len(ctx, item));
        }
    }
}
void Show(fz_context*, pdf_processor* proc, char*, size_t length) {
    NoteText(proc, length);
}
void ShowSpaced(fz_context*, pdf_processor* proc, float, float, char*, size_t length) {
    NoteText(proc, length);
}
void InlineImage(fz_context*, pdf_processor* proc, fz_image*, const char*) {
    NoteImage(proc);
}
void Image(fz_context*, pdf_processor* proc, const char*, fz_image*) {
    NoteImage(proc);
}
// A form's contents run in its own matrix and resources (the page's when it has none); a form that
// contains itself runs once.
void Form(fz_context* ctx, pdf_processor* proc, const char*, pdf_obj* form, pdf_obj* pageResources) {
    if (pdf_mark_obj(ctx, form)) {
        return;
    }
    KindProcessor* kinds = Kinds(proc);
    const size_t depth = kinds->states.size();
    fz_try(ctx) {
        SaveState(ctx, proc);
        // Taken only after SaveState, whose push_back may move the vector's elements.
        fz_matrix& ctm = kinds->states.back().ctm;
        ctm = fz_concat(pdf_dict_get_matrix(ctx, form, PDF_NAME(Matrix)), ctm);
        pdf_obj* resources = pdf_dict_get(ctx, form, PDF_NAME(Resources));
        pdf_process_contents(ctx, proc, kinds->doc, resources ? resources : pageResources, form, nullptr);
    }
    fz_always(ctx) {
        kinds->states.resize(depth);
        // The mark lasts only while the form runs, so a later Do of the same form is counted
        // again.
        pdf_unmark_obj(ctx, form);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

// Room for nested states and the page's own.
void ReserveStates(fz_context* ctx, KindProcessor* proc) {
    AllocateOrThrow(ctx, [proc] { proc->states.reserve(32); });
}

KindProcessor* NewKindProcessor(fz_context* ctx, pdf_document* doc, fz_rect pageBox, PageMarks& marks) {
    auto* proc = static_cast<KindProcessor*>(pdf_new_processor(ctx, sizeof(KindProcessor)));
    // pdf_new_processor allocates plain memory and runs no constructors, so the vector is
    // constructed here and destroyed in drop_processor.
    new (&proc->states) std::vector<KindProcessor::State>();
    proc->doc = doc;
    proc->pageBox = pageBox;
    proc->marks = &marks;
    proc->super.drop_processor = [](fz_context*, pdf_processor* self) {
        using States = std::vector<KindProcessor::State>;
        Kinds(self)->states.~States();
    };
    proc->super.op_q = SaveState;
    proc->super.op_Q = RestoreState;
    proc->super.op_cm = Concat;
    proc->super.op_Tr = RenderMode;
    proc->super.op_TJ = ShowArray;
    proc->super.op_Tj = Show;
    proc->super.op_squote = Show;
    proc->super.op_dquote = ShowSpaced;
    proc->super.op_BI = InlineImage;
    proc->super.op_Do_image = Image;
    proc->super.op_Do_form = Form;
    return proc;
}

} // namespace

void ReadPageMarks(fz_context* ctx, pdf_document* doc, pdf_obj* resources, pdf_obj* contents,
                   fz_matrix pageCtm, fz_rect pageBox, PageMarks& marks) {
    KindProcessor* proc = NewKindProcessor(ctx, doc, pageBox, marks);
    fz_try(ctx) {
        ReserveStates(ctx, proc);
        // ReserveStates has made room, so this push_back does not allocate and cannot throw
        // through fz_try. Mode 0 is PDF's default, filled text.
        proc->states.push_back({pageCtm, 0});
        pdf_process_contents(ctx, &proc->super, doc, resources, contents, nullptr);
    }
    fz_always(ctx) {
        pdf_drop_processor(ctx, &proc->super);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

} // namespace kpdfr
