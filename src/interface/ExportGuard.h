#pragma once

#include "base/Guarded.h"
#include "base/HostLog.h"
#include "interface/HandleRegistry.h"

#include <kestrelpdf/kestrelpdf.h>

namespace kestrel {

// Handles are the library's own objects behind the opaque types of the public header. These give the
// object only for a live handle of the right kind (and, for what belongs to a writer, of that writer),
// else null: a released, mistyped or foreign handle is refused without being followed.
class PDFPage;
inline WriterInstance* Writer(PdfWriter* handle) {
    return handles::IsLive(handle, HandleKind::Writer) ? reinterpret_cast<WriterInstance*>(handle) : nullptr;
}
template <typename Object, typename Handle>
Object* HeldBy(PdfWriter* writer, Handle* handle, HandleKind kind) {
    const bool writers =
        writer && handles::WriterOf(handle, kind) == reinterpret_cast<WriterInstance*>(writer);
    return writers ? reinterpret_cast<Object*>(handle) : nullptr;
}
inline PDFPage* Page(PdfWriter* writer, PdfPage* handle) {
    return HeldBy<PDFPage>(writer, handle, HandleKind::Page);
}
// The writer that takes back a handle the host gives up: writer when the handle is its own, the handle's
// own writer when writer is null (the object is destroyed all the same); null for anything else.
inline WriterInstance* TakerOf(PdfWriter* writer, const void* handle, HandleKind kind) {
    WriterInstance* own = handles::WriterOf(handle, kind);
    return writer && own != reinterpret_cast<WriterInstance*>(writer) ? nullptr : own;
}

} // namespace kestrel
