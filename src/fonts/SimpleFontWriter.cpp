/*
 * Writes a one-byte PDF font as three indirect objects: the font dictionary, the ToUnicode stream
 * and the font descriptor. The numbers of the last two are reserved up front, so the dictionary
 * can refer to objects that follow it. The codes in use decide the width range, and the request's
 * differences decide the form of the encoding. A failure to open the font object, end its
 * dictionary or write the ToUnicode map stops the work at that point.
 */
#include "fonts/SimpleFontWriter.h"

#include "base/TraceLog.h"
#include "engine/ObjectsContext.h"
#include "fonts/FontFace.h"
#include "fonts/ToUnicodeMap.h"

namespace kestrel {

namespace {

// Needs a non-empty map, since begin() and rbegin() are dereferenced; WriteSimpleFont makes sure
// of that. The map's order makes these two the lowest and highest code.
void WriteWidths(ObjectsContext& objects, DictionaryContext& dictionary, const FontFace& face,
                 const std::map<uint16_t, uint32_t>& byCode) {
    dictionary.WriteKey("FirstChar");
    dictionary.PutIntegerValue(byCode.begin()->first);
    dictionary.WriteKey("LastChar");
    dictionary.PutIntegerValue(byCode.rbegin()->first);
    dictionary.WriteKey("Widths");
    PrimitiveWriter& writer = objects.Writer();
    writer.OpenArray();
    // Widths is read by position from FirstChar, so codes between used ones need an entry too:
    // codes 65 and 67 give three widths, the middle one 0.
    for (unsigned code = byCode.begin()->first; code <= byCode.rbegin()->first; ++code) {
        const auto found = byCode.find(static_cast<uint16_t>(code));
        writer.PutInteger(found == byCode.end() ? 0 : face.AdvanceWidth(found->second));
    }
    writer.CloseArray(TokenEnd::NewLine);
}

void WriteEncoding(ObjectsContext& objects, DictionaryContext& dictionary,
                   const std::vector<std::pair<uint16_t, std::string>>& differences) {
    dictionary.WriteKey("Encoding");
    if (differences.empty()) {
        dictionary.PutNameValue("WinAnsiEncoding");
        return;
    }
    DictionaryContext* encoding = objects.OpenDictionary();
    encoding->WriteKey("Type");
    encoding->PutNameValue("Encoding");
    encoding->WriteKey("BaseEncoding");
    encoding->PutNameValue("WinAnsiEncoding");
    encoding->WriteKey("Differences");
    PrimitiveWriter& writer = objects.Writer();
    writer.OpenArray();
    // Starting at -2 makes the first code differ from previous + 1, so its number is written even
    // when it is 0.
    long previous = -2;
    for (const auto& [code, name] : differences) {
        // A number starts a run and the names after it take the following codes: 65, 66 and 70
        // come out as 65, two names, 70, one name.
        if (code != previous + 1)
            writer.PutInteger(code);
        writer.PutName(name);
        previous = code;
    }
    writer.CloseArray(TokenEnd::NewLine);
    objects.EndDictionary(encoding);
}

} // namespace

Status WriteSimpleFont(ObjectsContext& objects, const FontFace& face,
                       const FontRepresentation& representation, const SimpleFontRequest& request) {
    const ObjectId toUnicode = objects.NewObjectId();
    const ObjectId descriptor = objects.NewObjectId();
    if (Failed(objects.OpenIndirectObject(representation.objectId)))
        return Status::Failure;
    DictionaryContext* dictionary = objects.OpenDictionary();
    dictionary->WriteKey("Type");
    dictionary->PutNameValue("Font");
    dictionary->WriteKey("Subtype");
    dictionary->PutNameValue(request.subtype);
    dictionary->WriteKey("BaseFont");
    dictionary->PutNameValue(request.descriptor.fontName);
    std::map<uint16_t, uint32_t> byCode = representation.TextGlyphsByCode();
    if (byCode.empty())
        byCode.emplace(0, 0); // only missing characters were shown: they show glyph 0 with code 0
    WriteWidths(objects, *dictionary, face, byCode);
    WriteEncoding(objects, *dictionary, request.differences);
    dictionary->WriteKey("ToUnicode");
    dictionary->PutReferenceValue(toUnicode);
    dictionary->WriteKey("FontDescriptor");
    dictionary->PutReferenceValue(descriptor);
    if (Failed(objects.EndDictionary(dictionary))) {
        TRACE_LOG("ANSIFontWriter::WriteFont, unexpected failure. Failed to end dictionary in font write.");
        return Status::Failure;
    }
    // The font object has to be closed before the next two are written, as each opens an indirect
    // object of its own.
    objects.CloseIndirectObject();
    if (Failed(WriteToUnicodeMap(objects, toUnicode, representation, false)))
        return Status::Failure;
    return WriteFontDescriptor(objects, descriptor, face, representation, request.descriptor);
}

} // namespace kestrel
