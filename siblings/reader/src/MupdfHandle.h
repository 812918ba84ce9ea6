// Ownership of one MuPDF object, released with its drop function when the owner goes.
#pragma once

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace kpdfr {

template <typename T, void (*Drop)(fz_context*, T*)> class MupdfHandle {
public:
    explicit MupdfHandle(fz_context* ctx) : ctx_(ctx) {}
    ~MupdfHandle() { Drop(ctx_, object_); }
    MupdfHandle(const MupdfHandle&) = delete;
    MupdfHandle& operator=(const MupdfHandle&) = delete;

    T* get() const { return object_; }
    // Where a MuPDF call inside fz_try stores the new object; the object stays in memory, so it
    // survives the jump of a MuPDF error.
    T** receive() { return &object_; }

private:
    fz_context* ctx_;
    T* object_ = nullptr;
};

using PixmapHandle = MupdfHandle<fz_pixmap, fz_drop_pixmap>;
using BufferHandle = MupdfHandle<fz_buffer, fz_drop_buffer>;
using DocumentHandle = MupdfHandle<pdf_document, pdf_drop_document>;

} // namespace kpdfr
