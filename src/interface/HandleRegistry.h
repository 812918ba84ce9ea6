#pragma once

namespace kestrel {

class WriterInstance;

enum class HandleKind { Writer, Page, Watermark, WatermarkForm, ReaderDocument };

// The process-wide record of the objects the host holds as handles: each live one with its kind and, for
// what belongs to a writer, that writer. The exports look a handle up here before they touch it, so a
// handle that was released, is of another kind or belongs to another writer is refused, never followed.
//
// Handles are told apart by address only. When a destroyed object's memory is reused for a new object of
// the same kind, the old handle reaches the new object: that cannot be seen from the address and is
// accepted. An object of another kind is never taken for the kind asked for.
namespace handles {

// Records object as live; writer is its writer (null for writers and reader documents). Throws
// std::bad_alloc when the record cannot grow.
void Add(const void* object, HandleKind kind, WriterInstance* writer = nullptr);
// Forgets object; false, and nothing changes, when it is not a live handle of this kind.
bool Remove(const void* object, HandleKind kind) noexcept;
bool IsLive(const void* object, HandleKind kind) noexcept;
// The writer a live handle of this kind belongs to; null when object is not one.
WriterInstance* WriterOf(const void* object, HandleKind kind) noexcept;

} // namespace handles

} // namespace kestrel
