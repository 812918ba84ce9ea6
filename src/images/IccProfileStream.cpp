/*
 * Checks an ICC profile's header, writes the profile as a stream object and refers to it from a
 * colour space array. The steps run in that order: IccProfileKindOf supplies the N and Alternate
 * that WriteIccProfileStream puts in the dictionary, and PutIccBasedColourSpace takes the object
 * number that it returns.
 */
#include "images/IccProfileStream.h"

#include "engine/ObjectsContext.h"

#include <cstring>

namespace kestrel {

std::optional<IccProfileKind> IccProfileKindOf(const std::string& profile, bool version4Allowed) {
    // The fixed offsets read below all lie within these 128 bytes; an empty string also ends here.
    if (profile.size() < 128)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uint8_t*>(profile.data());
    const uint32_t declared =
        uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    // The declared size may be smaller than the string; WriteIccProfileStream still writes the
    // whole string.
    if (declared < 128 || declared > profile.size() || std::memcmp(bytes + 36, "acsp", 4) != 0)
        return std::nullopt;
    if (!version4Allowed && bytes[8] >= 4) // the major version
        return std::nullopt;
    const char* space = profile.data() + 16;
    if (std::memcmp(space, "GRAY", 4) == 0)
        return IccProfileKind{1, "DeviceGray"};
    // Signatures are four bytes, so the trailing blank is part of the match.
    if (std::memcmp(space, "RGB ", 4) == 0)
        return IccProfileKind{3, "DeviceRGB"};
    if (std::memcmp(space, "CMYK", 4) == 0)
        return IccProfileKind{4, "DeviceCMYK"};
    return std::nullopt;
}

std::optional<ObjectId> WriteIccProfileStream(ObjectsContext& objects, const std::string& profile,
                                              const IccProfileKind& kind) {
    const ObjectId id = objects.OpenIndirectObject();
    DictionaryContext* dictionary = objects.OpenDictionary();
    dictionary->WriteKey("N");
    dictionary->PutIntegerValue(kind.components);
    dictionary->WriteKey("Alternate");
    dictionary->PutNameValue(kind.alternate);
    auto stream = objects.OpenStream(dictionary);
    stream->Stream()->Write(reinterpret_cast<const uint8_t*>(profile.data()), profile.size());
    if (Failed(objects.CloseStream(*stream)))
        return std::nullopt;
    return id;
}

void PutIccBasedColourSpace(ObjectsContext& objects, ObjectId profile) {
    PrimitiveWriter& writer = objects.Writer();
    writer.OpenArray();
    writer.PutName("ICCBased");
    objects.PutReference(profile, 0, TokenEnd::None);
    writer.CloseArray(TokenEnd::NewLine);
}

} // namespace kestrel
