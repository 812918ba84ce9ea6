/*
 * Writes an image XObject around the keys and encoded bytes that its caller supplies.
 */
#include "images/ImageStreamWriter.h"

#include "engine/ObjectsContext.h"

namespace kestrel {

DictionaryContext& OpenImageDictionary(ObjectsContext& objects, ObjectId id) {
    objects.OpenIndirectObject(id);
    DictionaryContext* dictionary = objects.OpenDictionary();
    dictionary->WriteKey("Type");
    dictionary->PutNameValue("XObject");
    dictionary->WriteKey("Subtype");
    dictionary->PutNameValue("Image");
    return *dictionary;
}

Status WriteEncodedImageObject(ObjectsContext& objects, ObjectId id,
                               const std::function<void(DictionaryContext&)>& writeKeys, const uint8_t* bytes,
                               size_t size) {
    DictionaryContext& dictionary = OpenImageDictionary(objects, id);
    // The keys belong to the dictionary, so they must be written before the stream is opened on
    // it.
    writeKeys(dictionary);
    auto stream = objects.OpenRawStream(&dictionary, static_cast<int64_t>(size));
    const size_t written = stream->Stream()->Write(bytes, size);
    // Closing comes before the count is judged, so a short write still ends the object but returns
    // Failure.
    const Status closed = objects.CloseStream(*stream);
    return written == size ? closed : Status::Failure;
}

} // namespace kestrel
