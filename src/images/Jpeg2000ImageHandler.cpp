/*
 * Embeds JPEG 2000 data as an image XObject, with a separate profile object when the data holds a
 * usable ICC profile. The profile is extracted, classified and written first, and its object
 * number then goes into the image dictionary.
 */
#include "images/Jpeg2000ImageHandler.h"

#include "base/TraceLog.h"
#include "engine/ObjectsContext.h"
#include "images/IccProfileStream.h"
#include "images/ImageStreamWriter.h"
#include "images/Jp2ColourBox.h"

namespace kestrel {

std::optional<ImageXObject> CreateImageXObjectFromJP2Stream(ObjectsContext& objects, const uint8_t* bytes,
                                                            size_t size, int width, int height,
                                                            int components, bool iccVersion4Allowed) {
    if (!bytes || size == 0 || width <= 0 || height <= 0)
        return std::nullopt;
    // A colour box's ICC profile is named in the dictionary as well: not every reader takes it from the
    // JP2 data. Without one, the data's own colour space stands.
    const std::string icc = Jp2IccProfile(bytes, size);
    std::optional<ObjectId> profile;
    // Without a profile the string is empty, which is too short for a header, so kind is empty
    // too.
    const auto kind = IccProfileKindOf(icc, iccVersion4Allowed);
    // N must match the image: an RGB profile on four components is passed over. The profile object
    // is finished before the image object opens; if writing it fails, the image goes on without a
    // ColorSpace.
    if (kind && kind->components == components)
        profile = WriteIccProfileStream(objects, icc, *kind);
    const ObjectId id = objects.NewObjectId();
    auto keys = [&](DictionaryContext& dictionary) {
        dictionary.WriteKey("Width");
        dictionary.PutIntegerValue(width);
        dictionary.WriteKey("Height");
        dictionary.PutIntegerValue(height);
        if (profile) {
            dictionary.WriteKey("ColorSpace");
            PutIccBasedColourSpace(objects, *profile);
        }
        dictionary.WriteKey("Filter");
        dictionary.PutNameValue("JPXDecode");
    };
    if (Failed(WriteEncodedImageObject(objects, id, keys, bytes, size))) {
        TRACE_LOG("JPEGImageHandler::CreateAndWriteImageXObjectFromJP2Information. Unexpected Error, failed "
                  "to copy jp2 stream to output stream");
        return std::nullopt;
    }
    // Two components already count as colour here.
    return ImageXObject{id, {components > 1 ? "ImageC" : "ImageB"}};
}

} // namespace kestrel
