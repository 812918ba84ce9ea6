/*
 * Answers questions about a font without changing it: where its CFF data lies, whether it may be
 * embedded, and which names or CIDs its glyphs have. Each function resets its output first and
 * parses inside RunGuarded, so an exception comes back as a status. The span found by FindCffData
 * is the kind of input ReadCffFaceInfo takes.
 */
#include "FontProgramQueries.h"

#include "BigEndianReader.h"
#include "CffFont.h"
#include "FontProgramGuard.h"
#include "SfntFace.h"

namespace kestrel::fontprograms {

namespace {

// Four 16-bit fields precede fsType: version, average width, weight class and width class.
constexpr size_t kOs2FsTypeOffset = 8;

bool ForbidsEmbedding(uint16_t fsType) {
    return fsType == 0x0002 || fsType == 0x0200 || fsType == 0x0202;
}

} // namespace

FontProgramStatus FindCffData(ByteSpan file, unsigned faceIndex, ByteSpan& cff) {
    cff = ByteSpan();
    // A bare CFF starts with major version 1 and minor version 0, whereas the sfnt version
    // 0x00010000 starts with a zero byte. The size test must come first, as it covers the byte
    // reads.
    if (file.size >= 4 && file.data[0] == 1 && file.data[1] == 0 && SfntFace::CountFaces(file) == 0) {
        if (faceIndex != 0) {
            return FontProgramStatus::InvalidRequest;
        }
        cff = file;
        return FontProgramStatus::Ok;
    }
    return RunGuarded([&] {
        SfntFace face;
        FontProgramStatus status = SfntFace::Open(file, faceIndex, face);
        if (status != FontProgramStatus::Ok) {
            return status;
        }
        const SfntTable* table = face.Find(SfntTag("CFF "));
        if (table == nullptr) {
            return FontProgramStatus::WrongFormat;
        }
        cff = table->bytes;
        return FontProgramStatus::Ok;
    });
}

FontProgramStatus ReadEmbeddingPermission(ByteSpan file, unsigned faceIndex,
                                          EmbeddingPermission& permission) {
    permission = EmbeddingPermission();
    // Files under four bytes also count no faces; the size test passes them on to Open, which
    // reports Truncated.
    if (SfntFace::CountFaces(file) == 0 && file.size >= 4) {
        return FontProgramStatus::Ok; // bare CFF and Type 1 fonts carry no embedding restriction
    }
    return RunGuarded([&] {
        SfntFace face;
        FontProgramStatus status = SfntFace::Open(file, faceIndex, face);
        if (status != FontProgramStatus::Ok) {
            return status;
        }
        const SfntTable* os2 = face.Find(SfntTag("OS/2"));
        if (os2 == nullptr) {
            return FontProgramStatus::Ok;
        }
        BigEndianReader reader(os2->bytes, kOs2FsTypeOffset);
        uint16_t fsType = reader.U16();
        if (!reader.Ok()) {
            return FontProgramStatus::Truncated;
        }
        // Set only after the read succeeded. On failure mayEmbed keeps its default of true, so
        // callers must check the status first.
        permission.hasOs2 = true;
        permission.fsType = fsType;
        permission.mayEmbed = !ForbidsEmbedding(fsType);
        return FontProgramStatus::Ok;
    });
}

FontProgramStatus ReadCffFaceInfo(ByteSpan cff, CffFaceInfo& info) {
    info = CffFaceInfo();
    return RunGuarded([&] {
        CffFont font;
        FontProgramStatus status = CffFont::Parse(cff, font);
        if (status != FontProgramStatus::Ok) {
            return status;
        }
        info.fontName = font.Name();
        info.cidKeyed = font.IsCidKeyed();
        info.glyphCount = font.GlyphCount();
        info.registry = font.Registry();
        info.ordering = font.Ordering();
        info.supplement = font.Supplement();
        for (size_t gid = 0; gid < font.GlyphCount(); ++gid) {
            // Only one of the two lists is filled, and its index is the glyph id.
            if (info.cidKeyed) {
                info.cids.push_back(font.CharsetValue(static_cast<uint16_t>(gid)));
            } else {
                info.glyphNames.push_back(font.GlyphName(static_cast<uint16_t>(gid)));
            }
        }
        return FontProgramStatus::Ok;
    });
}

} // namespace kestrel::fontprograms
