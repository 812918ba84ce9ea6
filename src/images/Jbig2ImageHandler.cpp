/*
 * Embeds JBIG2 data as a one-bit image XObject. It checks the input and supplies the dictionary
 * keys, while WriteEncodedImageObject writes the object around them and copies the bytes.
 */
#include "images/Jbig2ImageHandler.h"

#include "base/TraceLog.h"
#include "engine/ObjectsContext.h"
#include "images/ImageStreamWriter.h"

namespace kestrel {

std::optional<ImageXObject> CreateAndWriteImageXObjectFromJBig2Information(ObjectsContext& objects,
                                                                           const uint8_t* bytes, size_t size,
                                                                           ObjectId id, double width,
                                                                           double height, bool imageMask) {
    // The conversion drops the fraction: 100.9 becomes 100, and 0.5 becomes 0, which is rejected
    // below.
    const long long pixelWidth = static_cast<long long>(width);
    const long long pixelHeight = static_cast<long long>(height);
    // Tested before an object number is taken or anything is written, so rejected input leaves the
    // output untouched.
    if (!bytes || size == 0 || pixelWidth <= 0 || pixelHeight <= 0)
        return std::nullopt;
    if (id == 0)
        id = objects.NewObjectId();
    // Capturing by reference is enough, because the function runs before WriteEncodedImageObject
    // returns.
    auto keys = [&](DictionaryContext& dictionary) {
        dictionary.WriteKey("BitsPerComponent");
        dictionary.PutIntegerValue(1);
        if (imageMask) {
            dictionary.WriteKey("ImageMask");
            dictionary.PutBooleanValue(true);
        }
        dictionary.WriteKey("Width");
        dictionary.PutIntegerValue(pixelWidth);
        dictionary.WriteKey("Height");
        dictionary.PutIntegerValue(pixelHeight);
        // PDF does not allow a ColorSpace on an image mask, whose samples only select where to
        // paint.
        if (!imageMask) {
            dictionary.WriteKey("ColorSpace");
            dictionary.PutNameValue("DeviceGray");
        }
        dictionary.WriteKey("Filter");
        dictionary.PutNameValue("JBIG2Decode");
    };
    if (Failed(WriteEncodedImageObject(objects, id, keys, bytes, size))) {
        TRACE_LOG("JBig2ImageHandler::CreateAndWriteImageXObjectFromJBig2Information. Unexpected Error, "
                  "failed to copy jbig2 stream to output stream");
        return std::nullopt;
    }
    return ImageXObject{id, {"ImageB"}};
}

} // namespace kestrel
