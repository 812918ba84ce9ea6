/*
 * Reads the table directory of one face in a single font or a collection. Open finds the
 * directory, checks each table's range against the file and stores spans into the caller's bytes,
 * which must therefore outlive the face. Find searches what the last Open stored. CountFaces looks
 * only at the file header, so a face it counts may still fail to open.
 */
#include "SfntFace.h"

#include "BigEndianReader.h"

namespace kestrel::fontprograms {

namespace {

constexpr uint32_t kCollectionTag = SfntTag("ttcf");

bool IsSfntVersion(uint32_t version) {
    return version == 0x00010000 || version == SfntTag("OTTO") || version == SfntTag("true");
}

} // namespace

unsigned SfntFace::CountFaces(ByteSpan file) {
    BigEndianReader reader(file);
    uint32_t version = reader.U32();
    if (!reader.Ok()) {
        return 0;
    }
    if (version != kCollectionTag) {
        return IsSfntVersion(version) ? 1 : 0;
    }
    // The collection's version, which is not checked.
    reader.Skip(4);
    uint32_t count = reader.U32();
    return reader.Ok() ? count : 0;
}

FontProgramStatus SfntFace::Open(ByteSpan file, unsigned faceIndex, SfntFace& face) {
    face.tables_.clear();
    BigEndianReader reader(file);
    uint32_t version = reader.U32();
    if (!reader.Ok()) {
        return FontProgramStatus::Truncated;
    }
    size_t directoryOffset = 0;
    if (version == kCollectionTag) {
        reader.Skip(4);
        uint32_t faceCount = reader.U32();
        if (!reader.Ok()) {
            return FontProgramStatus::Truncated;
        }
        if (faceIndex >= faceCount) {
            return FontProgramStatus::InvalidRequest;
        }
        // One 32-bit directory offset per face follows the count, so face 2 skips 8 bytes.
        reader.Skip(size_t(faceIndex) * 4);
        directoryOffset = reader.U32();
        reader.Seek(directoryOffset);
        version = reader.U32();
        if (!reader.Ok()) {
            return FontProgramStatus::Truncated;
        }
    } else if (faceIndex != 0) {
        return FontProgramStatus::InvalidRequest;
    }
    if (!IsSfntVersion(version)) {
        return FontProgramStatus::WrongFormat;
    }
    uint16_t tableCount = reader.U16();
    reader.Skip(6);
    for (uint16_t i = 0; i < tableCount && reader.Ok(); ++i) {
        SfntTable table;
        table.tag = reader.U32();
        reader.Skip(4); // stored checksum: recomputed when written
        uint32_t offset = reader.U32();
        uint32_t length = reader.U32();
        if (!reader.Ok()) {
            break;
        }
        // Table offsets count from the start of the file even inside a collection, so the check is
        // against the whole file. Sub does no checking itself and relies on it.
        if (!file.Contains(offset, length)) {
            return FontProgramStatus::Truncated;
        }
        table.bytes = file.Sub(offset, length);
        face.tables_.push_back(table);
    }
    return reader.Ok() ? FontProgramStatus::Ok : FontProgramStatus::Truncated;
}

// With duplicate tags the first entry wins. The pointer refers into tables_, so it must not be
// used after this face is opened again.
const SfntTable* SfntFace::Find(uint32_t tag) const {
    for (const SfntTable& table : tables_) {
        if (table.tag == tag) {
            return &table;
        }
    }
    return nullptr;
}

} // namespace kestrel::fontprograms
