/*
 * Puts a finished font program into the PDF as a stream object. Each of the two writers opens an
 * indirect object, starts its dictionary with the key its kind of program needs, and hands the
 * still open dictionary to WriteProgram, which opens the stream, copies the bytes and closes it.
 * The writers do not consult FaceMayBeEmbedded, so a caller has to ask it first.
 */
#include "fonts/FontFileStream.h"

#include "base/TraceLog.h"
#include "engine/ObjectsContext.h"
#include "fonts/FontFace.h"
#include "fonts/programs/FontProgramQueries.h"

namespace kestrel {

namespace {

Status WriteProgram(ObjectsContext& objects, DictionaryContext* dictionary,
                    const std::vector<uint8_t>& program) {
    std::unique_ptr<PdfStreamObject> stream = objects.OpenStream(dictionary);
    // The stream is closed even after a short write, and only then are the counts compared; a
    // short write is reported as failure whatever closing returned.
    const size_t written = stream->Stream()->Write(program.data(), program.size());
    const Status closed = objects.CloseStream(*stream);
    if (written != program.size()) {
        TRACE_LOG(
            "TrueTypeEmbeddedFontWriter::WriteEmbeddedFont, failed to copy font program into pdf stream");
        return Status::Failure;
    }
    return closed;
}

} // namespace

bool FaceMayBeEmbedded(const FontFace& face) {
    using namespace fontprograms;
    EmbeddingPermission permission;
    const ByteSpan file(face.Bytes(), face.Length());
    // Only a permission that was read and says no blocks embedding; when it cannot be read, the
    // answer is true.
    if (ReadEmbeddingPermission(file, face.FaceIndex(), permission) == FontProgramStatus::Ok &&
        !permission.mayEmbed) {
        TRACE_LOG("%s::WriteEmbeddedFont, font may not be embedded. so not embedding",
                  face.Format() == FontFormat::TrueType ? "TrueTypeEmbeddedFontWriter"
                                                        : "CFFEmbeddedFontWriter");
        return false;
    }
    return true;
}

Status WriteTrueTypeFontFile(ObjectsContext& objects, const std::vector<uint8_t>& program, ObjectId& id) {
    // Set before the program is written, so the caller has the object's id even when the status is
    // a failure.
    id = objects.OpenIndirectObject();
    DictionaryContext* dictionary = objects.OpenDictionary();
    dictionary->WriteKey("Length1");
    dictionary->PutIntegerValue(static_cast<long long>(program.size()));
    return WriteProgram(objects, dictionary, program);
}

Status WriteCffFontFile(ObjectsContext& objects, const std::vector<uint8_t>& program, const char* subtype,
                        ObjectId& id) {
    id = objects.OpenIndirectObject();
    DictionaryContext* dictionary = objects.OpenDictionary();
    dictionary->WriteKey("Subtype");
    dictionary->PutNameValue(subtype);
    return WriteProgram(objects, dictionary, program);
}

} // namespace kestrel
