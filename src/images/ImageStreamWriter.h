#pragma once

#include "engine/IndirectObjectsReferenceRegistry.h"
#include "engine/Status.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kestrel {

class DictionaryContext;
class ObjectsContext;

// Writes one image XObject whose data is already encoded: the caller's function writes the keys after
// Type and Subtype, then the bytes are copied unchanged into the stream. The object is complete when this
// returns, whatever the outcome.
Status WriteEncodedImageObject(ObjectsContext& objects, ObjectId id,
                               const std::function<void(DictionaryContext&)>& writeKeys, const uint8_t* bytes,
                               size_t size);

// Opens the image object and its dictionary with Type and Subtype written.
DictionaryContext& OpenImageDictionary(ObjectsContext& objects, ObjectId id);

} // namespace kestrel
