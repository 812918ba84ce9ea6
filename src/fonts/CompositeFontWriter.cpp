/*
 * Writes a composite PDF font as linked indirect objects: the Type0 dictionary, an optional
 * ToUnicode map, the descendant font, its CIDSystemInfo, the font descriptor and the CIDSet.
 * Object numbers are reserved before the dictionaries that refer to them are written, so one
 * object can be closed before the next is opened. The codes of the representation's glyphs serve
 * as CIDs: they are paired with widths, sorted and grouped into runs for the W array, and set as
 * bits for the CIDSet. The first step that fails ends the work with Failure.
 */
#include "fonts/CompositeFontWriter.h"

#include "base/TraceLog.h"
#include "engine/ObjectsContext.h"
#include "fonts/FontFace.h"
#include "fonts/ToUnicodeMap.h"

#include <algorithm>

namespace kestrel {

namespace {

// (CID, advance) of every glyph, in CID order; the first is glyph 0.
std::vector<std::pair<uint16_t, long>> CidWidths(const FontFace& face,
                                                 const FontRepresentation& representation) {
    std::vector<std::pair<uint16_t, long>> widths;
    for (const auto& [glyph, entry] : representation.Glyphs())
        widths.emplace_back(entry.code, face.AdvanceWidth(glyph));
    // Codes need not rise in the order the glyphs are visited. WidthRuns needs rising CIDs to join
    // neighbours, and WriteDescendant takes the first entry's width as the default.
    std::stable_sort(widths.begin(), widths.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    return widths;
}

// A run takes one of two forms. Three widths of 500 from CID 10 become "10 12 500", first CID,
// last CID and shared width; widths 500 and 600 become "10 [500 600]".
void WriteWidthRuns(ObjectsContext& objects, DictionaryContext& dictionary,
                    const std::vector<WidthRun>& runs) {
    dictionary.WriteKey("W");
    PrimitiveWriter& writer = objects.Writer();
    writer.OpenArray();
    for (const WidthRun& run : runs) {
        writer.PutInteger(run.firstCid);
        // The search looks for two neighbours that differ. Finding none means all widths are
        // equal, which also holds for a run of one width. WidthRuns makes no empty runs, so
        // front() below has an element to return.
        const bool allEqual = std::adjacent_find(run.widths.begin(), run.widths.end(),
                                                 std::not_equal_to<>()) == run.widths.end();
        if (allEqual) {
            writer.PutInteger(run.firstCid + static_cast<long long>(run.widths.size()) - 1);
            writer.PutInteger(run.widths.front());
            continue;
        }
        writer.OpenArray();
        for (long width : run.widths)
            writer.PutInteger(width);
        writer.CloseArray();
    }
    writer.CloseArray(TokenEnd::NewLine);
}

Status WriteCidSystemInfo(ObjectsContext& objects, ObjectId id, const CompositeFontRequest& request) {
    if (Failed(objects.OpenIndirectObject(id)))
        return Status::Failure;
    DictionaryContext* info = objects.OpenDictionary();
    info->WriteKey("Registry");
    info->PutLiteralStringValue(request.registry);
    info->WriteKey("Ordering");
    info->PutLiteralStringValue(request.ordering);
    info->WriteKey("Supplement");
    info->PutIntegerValue(request.supplement);
    // The status is kept rather than returned at once, so the indirect object is closed even when
    // ending the dictionary failed.
    const Status ended = objects.EndDictionary(info);
    objects.CloseIndirectObject();
    return ended;
}

Status WriteCidSet(ObjectsContext& objects, ObjectId id, const FontRepresentation& representation) {
    const std::string bits = CidSetBits(representation);
    if (Failed(objects.OpenIndirectObject(id)))
        return Status::Failure;
    std::unique_ptr<PdfStreamObject> stream = objects.OpenStream();
    const size_t written =
        stream->Stream()->Write(reinterpret_cast<const uint8_t*>(bits.data()), bits.size());
    // The stream is closed after a short write too; either a short write or a failed close makes
    // the result Failure.
    const Status closed = objects.CloseStream(*stream);
    return written == bits.size() ? closed : Status::Failure;
}

Status WriteDescendant(ObjectsContext& objects, ObjectId id, const FontFace& face,
                       const FontRepresentation& representation, const CompositeFontRequest& request,
                       ObjectId systemInfo, ObjectId descriptor) {
    if (Failed(objects.OpenIndirectObject(id)))
        return Status::Failure;
    DictionaryContext* dictionary = objects.OpenDictionary();
    dictionary->WriteKey("Type");
    dictionary->PutNameValue("Font");
    dictionary->WriteKey("Subtype");
    dictionary->PutNameValue(request.descendantSubtype);
    dictionary->WriteKey("BaseFont");
    dictionary->PutNameValue(request.descriptor.fontName);
    const std::vector<std::pair<uint16_t, long>> widths = CidWidths(face, representation);
    // Glyph 0 supplies the default width, and a representation without glyphs gets 0.
    const long defaultWidth = widths.empty() ? 0 : widths.front().second;
    dictionary->WriteKey("DW");
    dictionary->PutIntegerValue(defaultWidth);
    const std::vector<WidthRun> runs = WidthRuns(widths, defaultWidth);
    // When each glyph has the default width, DW alone describes them and W is left out.
    if (!runs.empty())
        WriteWidthRuns(objects, *dictionary, runs);
    dictionary->WriteKey("CIDSystemInfo");
    dictionary->PutReferenceValue(systemInfo);
    dictionary->WriteKey("FontDescriptor");
    dictionary->PutReferenceValue(descriptor);
    if (request.identityCidToGid) {
        dictionary->WriteKey("CIDToGIDMap");
        dictionary->PutNameValue("Identity");
    }
    const Status ended = objects.EndDictionary(dictionary);
    objects.CloseIndirectObject();
    return ended;
}

} // namespace

// With default 500, the pairs (0,500) (1,600) (2,600) (3,500) (4,700) give two runs: CID 1 with
// 600 600, and CID 4 with 700. Starting the loop at index 1 also covers an empty list, which gives
// no runs.
std::vector<WidthRun> WidthRuns(const std::vector<std::pair<uint16_t, long>>& widths, long defaultWidth) {
    std::vector<WidthRun> runs;
    // The first entry is glyph 0, whose width is the default.
    for (size_t i = 1; i < widths.size(); ++i) {
        const auto& [cid, width] = widths[i];
        if (width == defaultWidth)
            continue;
        // The run's first CID plus its number of widths is the next CID it can take. A gap in the
        // CIDs or a skipped default width breaks the match and starts a new run.
        const bool continues = !runs.empty() && runs.back().firstCid + runs.back().widths.size() == cid;
        if (!continues)
            runs.push_back(WidthRun{cid, {}});
        runs.back().widths.push_back(width);
    }
    return runs;
}

std::string CidSetBits(const FontRepresentation& representation) {
    uint16_t highest = 0;
    for (const auto& entry : representation.Glyphs())
        highest = std::max(highest, entry.second.code);
    // Highest CID 10 needs 10 / 8 + 1 = 2 bytes. Without glyphs the result is still one zero byte.
    std::string bits(highest / 8 + 1, '\0');
    for (const auto& entry : representation.Glyphs()) {
        const uint16_t cid = entry.second.code;
        // CID 10 falls in byte 1 with mask 0x80 >> 2 = 0x20. The OR keeps bits already set by
        // other CIDs in the same byte.
        bits[cid / 8] = static_cast<char>(bits[cid / 8] | (0x80 >> (cid % 8)));
    }
    return bits;
}

Status WriteCompositeFont(ObjectsContext& objects, const FontFace& face,
                          const FontRepresentation& representation, CompositeFontRequest request) {
    const bool withToUnicode = representation.HoldsText();
    const ObjectId descendant = objects.NewObjectId();
    // 0 marks the absent map; the same condition guards the reference and the writing of the map
    // below, so the 0 does not reach the file.
    const ObjectId toUnicode = withToUnicode ? objects.NewObjectId() : 0;
    if (Failed(objects.OpenIndirectObject(representation.objectId)))
        return Status::Failure;
    DictionaryContext* dictionary = objects.OpenDictionary();
    dictionary->WriteKey("Type");
    dictionary->PutNameValue("Font");
    dictionary->WriteKey("Subtype");
    dictionary->PutNameValue("Type0");
    dictionary->WriteKey("BaseFont");
    dictionary->PutNameValue(request.descriptor.fontName);
    dictionary->WriteKey("Encoding");
    dictionary->PutNameValue("Identity-H");
    dictionary->WriteKey("DescendantFonts");
    objects.Writer().OpenArray();
    objects.PutReference(descendant);
    objects.Writer().CloseArray(TokenEnd::NewLine);
    if (withToUnicode) {
        dictionary->WriteKey("ToUnicode");
        dictionary->PutReferenceValue(toUnicode);
    }
    if (Failed(objects.EndDictionary(dictionary))) {
        TRACE_LOG("CIDFontWriter::WriteFont, unexpected failure. Failed to end dictionary in font write.");
        return Status::Failure;
    }
    // The Type0 object has to be closed here, since the map and the objects after it are written
    // as indirect objects of their own.
    objects.CloseIndirectObject();
    if (withToUnicode && Failed(WriteToUnicodeMap(objects, toUnicode, representation, true)))
        return Status::Failure;
    const ObjectId systemInfo = objects.NewObjectId();
    const ObjectId descriptor = objects.NewObjectId();
    // The request was passed by value, so this changes only the local copy. It must be set before
    // WriteFontDescriptor runs, which leaves out the CIDSet entry when the number is 0.
    request.descriptor.cidSet = objects.NewObjectId();
    // The || chain writes the objects in this order and skips the rest after the first failure.
    if (Failed(WriteDescendant(objects, descendant, face, representation, request, systemInfo, descriptor)) ||
        Failed(WriteCidSystemInfo(objects, systemInfo, request)) ||
        Failed(WriteFontDescriptor(objects, descriptor, face, representation, request.descriptor)))
        return Status::Failure;
    return WriteCidSet(objects, request.descriptor.cidSet, representation);
}

} // namespace kestrel
