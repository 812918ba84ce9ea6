/*
 * Embeds a JPEG unchanged as an image XObject, taking its size, components and ICC profile from
 * its headers. The profile, if usable, becomes an object of its own ahead of the image, whose
 * dictionary then refers to it; otherwise a device colour space is named.
 */
#include "images/JpegImageHandler.h"

#include "base/TraceLog.h"
#include "engine/ObjectsContext.h"
#include "images/IccProfileStream.h"
#include "images/ImageStreamWriter.h"
#include "images/JpegHeader.h"

namespace kestrel {

namespace {

// Null marks a component count with no device space, such as 2, and the caller then gives up
// before writing anything.
const char* ColourSpaceOf(int components) {
    switch (components) {
    case 1:
        return "DeviceGray";
    case 3:
        return "DeviceRGB";
    case 4:
        return "DeviceCMYK";
    default:
        return nullptr;
    }
}

} // namespace

std::optional<ImageXObject> CreateImageXObjectFromJPGStream(ObjectsContext& objects, const uint8_t* bytes,
                                                            size_t size, bool iccVersion4Allowed) {
    const auto information = ReadJpegInformation(bytes, size);
    if (!information) {
        TRACE_LOG("JPEGImageHandler::CreateImageXObjectFromJPGStream. Failed to parse JPG stream");
        return std::nullopt;
    }
    const char* colourSpace = ColourSpaceOf(information->components);
    if (!colourSpace) {
        TRACE_LOG("JPEGImageHandler::CreateAndWriteImageXObjectFromJPGInformation, Unexpected Error, "
                  "unfamilar color components count - %d",
                  information->components);
        return std::nullopt;
    }
    // The JPEG's own ICC profile, when it describes its components, is written before the image.
    std::optional<ObjectId> profile;
    const auto kind = IccProfileKindOf(information->iccProfile, iccVersion4Allowed);
    // An RGB profile on a four-component JPEG would give a wrong N, so it is passed over. If
    // writing the profile fails, `profile` stays empty and the device space is used.
    if (kind && kind->components == information->components)
        profile = WriteIccProfileStream(objects, information->iccProfile, *kind);
    const ObjectId id = objects.NewObjectId();
    auto keys = [&](DictionaryContext& dictionary) {
        dictionary.WriteKey("Width");
        dictionary.PutIntegerValue(information->width);
        dictionary.WriteKey("Height");
        dictionary.PutIntegerValue(information->height);
        dictionary.WriteKey("BitsPerComponent");
        dictionary.PutIntegerValue(8);
        // The key needs exactly one value, so the profile reference replaces the device name
        // rather than joining it.
        dictionary.WriteKey("ColorSpace");
        if (profile)
            PutIccBasedColourSpace(objects, *profile);
        else
            dictionary.PutNameValue(colourSpace);
        // Each pair maps its component backwards, so sample 0 decodes to 1 and 255 to 0. This
        // applies to every four-component JPEG, with or without a profile.
        if (information->components == 4) {
            // CMYK JPEGs are stored inverted (the Adobe convention that readers expect).
            dictionary.WriteKey("Decode");
            objects.Writer().WriteRaw("[1 0 1 0 1 0 1 0]");
            objects.Writer().PutLineEnd();
        }
        dictionary.WriteKey("Filter");
        dictionary.PutNameValue("DCTDecode");
    };
    // A profile object written above stays in the output even if the image fails here.
    if (Failed(WriteEncodedImageObject(objects, id, keys, bytes, size))) {
        TRACE_LOG("JPEGImageHandler::CreateAndWriteImageXObjectFromJPGInformation. Unexpected Error, failed "
                  "to copy jpg stream to output stream");
        return std::nullopt;
    }
    return ImageXObject{id, {information->components == 1 ? "ImageB" : "ImageC"}};
}

} // namespace kestrel
