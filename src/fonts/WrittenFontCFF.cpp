/*
 * Serves faces with Type 1 or CFF outlines: gives their glyphs codes while text is collected, and
 * writes the fonts with subset programs at the end. The constructor reads the CFF data once, and
 * coding, CID lookup and embedding rely on what it found. Type 1 faces skip that step and are
 * converted to CFF when they are embedded. WriteFontDefinition starts the writing, in which a
 * program is embedded before the font that refers to it is written.
 */
#include "fonts/WrittenFontCFF.h"

#include "base/TraceLog.h"
#include "engine/ObjectsContext.h"
#include "fonts/CompositeFontWriter.h"
#include "fonts/FontFace.h"
#include "fonts/FontFileStream.h"
#include "fonts/SimpleFontWriter.h"
#include "fonts/WinAnsiEncoding.h"
#include "fonts/programs/FontPrograms.h"

#include <set>

namespace kestrel {

using namespace fontprograms;

namespace {

constexpr unsigned kCodeCount = 256;

// Joins the names as PDF names, leaving out .notdef: ".notdef", "A" and "B" give "/A/B".
std::string CharSetOf(const std::vector<std::string>& names) {
    std::string charSet;
    for (const std::string& name : names)
        if (name != ".notdef" && !name.empty())
            charSet += "/" + name;
    return charSet;
}

} // namespace

WrittenFontCFF::WrittenFontCFF(ObjectsContext& objects, const FontFace& face) : WrittenFont(objects, face) {
    if (IsType1())
        return;
    const ByteSpan file(face.Bytes(), face.Length());
    // The face info is read only when the CFF data was found. A failure is not reported here; it
    // surfaces as WrongFormat when a program is to be embedded.
    cffReadable_ = FindCffData(file, face.FaceIndex(), cff_) == FontProgramStatus::Ok &&
                   ReadCffFaceInfo(cff_, info_) == FontProgramStatus::Ok;
    // FreeType numbers the glyphs of a bare CID-keyed CFF by CID.
    glyphsAreCids_ = cffReadable_ && info_.cidKeyed && !FT_IS_SFNT(face.Handle());
    // Builds the way back from CID to glyph index, which ProgramGlyphs needs for the subset.
    // emplace keeps the first glyph if a CID occurs twice.
    if (glyphsAreCids_)
        for (size_t glyph = 0; glyph < info_.cids.size(); ++glyph)
            glyphOfCid_.emplace(info_.cids[glyph], static_cast<uint16_t>(glyph));
}

bool WrittenFontCFF::IsType1() const {
    return face_.Format() == FontFormat::Type1;
}

// The number passes through unchanged when it is a CID already or the font has no CIDs. Otherwise
// the glyph index is looked up: with CIDs 0, 5 and 9, glyph 2 gives 9, and an index past the end
// gives 0.
uint16_t WrittenFontCFF::CidOf(uint32_t glyph) const {
    if (glyphsAreCids_ || !info_.cidKeyed)
        return static_cast<uint16_t>(glyph);
    return glyph < info_.cids.size() ? info_.cids[glyph] : 0;
}

// Works in two stages: everything that can refuse the text is checked first, and glyphs are added
// only after that. A refusal therefore leaves the simple font as it was. CID-keyed fonts are
// refused at once, as their glyphs are identified by CID and not by name.
bool WrittenFontCFF::AddToSimple(const std::vector<GlyphWithCodePoints>& text) {
    if (info_.cidKeyed)
        return false;
    // Code 0 is kept for glyph 0 from the start, even while the font is still empty.
    std::set<uint16_t> usedCodes{0};
    for (const auto& entry : simple_->Glyphs())
        usedCodes.insert(entry.second.code);
    std::vector<const GlyphWithCodePoints*> newGlyphs;
    std::set<uint32_t> seen;
    for (const GlyphWithCodePoints& glyph : text) {
        // Passes over glyphs that need no new code: those already held, glyph 0, and repeats
        // within this text. Repeats must not be counted, or the capacity check below would refuse
        // texts that fit.
        if (simple_->Holds(glyph.glyph) || glyph.glyph == 0 || !seen.insert(glyph.glyph).second)
            continue;
        // A simple font of this kind selects glyphs by name through its encoding, so a glyph
        // without a name can't be shown by it.
        if (face_.GlyphName(glyph.glyph).empty())
            return false;
        newGlyphs.push_back(&glyph);
    }
    // The 256 codes include code 0, which leaves 255 for other glyphs. With 250 codes used, six
    // new glyphs still fit and seven do not.
    if (usedCodes.size() + newGlyphs.size() > kCodeCount)
        return false;
    if (simple_->Empty())
        simple_->Add(0, 0, {});
    // A glyph keeps the WinAnsi code of its character where that is free, so most need no Differences.
    std::vector<const GlyphWithCodePoints*> unplaced;
    for (const GlyphWithCodePoints* glyph : newGlyphs) {
        // Only a glyph that stands for exactly one character has a natural code; a ligature of two
        // characters goes to the unplaced ones.
        const auto code = glyph->codePoints.size() == 1 ? winansi::CodeFor(glyph->codePoints.front())
                                                        : std::optional<uint8_t>();
        // The insertion both tests and claims the code. If two glyphs stand for the same
        // character, the first gets its code and the second is placed later.
        if (code && usedCodes.insert(*code).second)
            simple_->Add(glyph->glyph, *code, glyph->codePoints);
        else
            unplaced.push_back(glyph);
    }
    // Runs after all natural codes are claimed, so a leftover glyph can't take the code of a
    // character later in the text. With codes 0 and 65 used, leftovers get 1, 2 and so on. The
    // capacity check guarantees that a free code below 256 is found.
    uint16_t next = 1;
    for (const GlyphWithCodePoints* glyph : unplaced) {
        while (usedCodes.count(next))
            ++next;
        usedCodes.insert(next);
        simple_->Add(glyph->glyph, next, glyph->codePoints);
    }
    return true;
}

// The subset writer is given glyph indices, while the representation may hold CIDs. Those are
// translated back here, and a CID the font does not have is dropped.
std::vector<uint16_t> WrittenFontCFF::ProgramGlyphs(const FontRepresentation& representation) const {
    std::vector<uint16_t> glyphs;
    for (uint16_t glyph : representation.GlyphIds()) {
        if (!glyphsAreCids_) {
            glyphs.push_back(glyph);
            continue;
        }
        const auto found = glyphOfCid_.find(glyph);
        if (found != glyphOfCid_.end())
            glyphs.push_back(found->second);
    }
    return glyphs;
}

// Builds a subset of the simple font's glyphs and writes it as a Type1C font file. A Type 1 face
// is subset by glyph name through conversion, a CFF face by glyph index. On success charSet holds
// the names the subset really contains, in place of those the caller took from the face.
Status WrittenFontCFF::EmbedSimpleProgram(const std::string& fontName, ObjectId& fontFile,
                                          std::string& charSet) {
    const ByteSpan file(face_.Bytes(), face_.Length());
    std::vector<uint8_t> program;
    FontProgramStatus status;
    if (IsType1()) {
        Type1ToCffRequest request;
        request.fontName = fontName;
        for (const auto& [glyph, entry] : simple_->Glyphs()) {
            request.glyphNames.push_back(face_.GlyphName(glyph));
            // Glyph 0 is part of the subset but gets no code entry.
            if (glyph != 0)
                request.codes.emplace_back(static_cast<uint8_t>(entry.code), face_.GlyphName(glyph));
        }
        Type1CffFont font;
        status = ConvertType1ToCff(file, request, font);
        program = std::move(font.program);
        charSet = CharSetOf(font.glyphNames);
    } else {
        CffSubsetRequest request;
        request.kind = CffSubsetKind::NameKeyed;
        request.fontName = fontName;
        request.glyphIds = simple_->GlyphIds();
        for (const auto& [glyph, entry] : simple_->Glyphs())
            if (glyph != 0)
                request.codes.emplace_back(static_cast<uint8_t>(entry.code), static_cast<uint16_t>(glyph));
        CffSubset subset;
        // Without readable CFF data no subset is tried, and the status leads to the common failure
        // exit below.
        status = cffReadable_ ? WriteCffSubset(cff_, request, subset) : FontProgramStatus::WrongFormat;
        program = std::move(subset.program);
        std::vector<std::string> names;
        for (const CffKeptGlyph& glyph : subset.glyphs)
            names.push_back(glyph.name);
        charSet = CharSetOf(names);
    }
    if (status != FontProgramStatus::Ok) {
        TRACE_LOG("%s::CreateCFFSubset, failed to write %s subset (%s)",
                  IsType1() ? "Type1ToCFFEmbeddedFontWriter" : "CFFEmbeddedFontWriter",
                  IsType1() ? "Type 1" : "CFF", DescribeStatus(status));
        return Status::Failure;
    }
    return WriteCffFontFile(objects_, program, "Type1C", fontFile);
}

// The composite counterpart of EmbedSimpleProgram: the program is CID-keyed, so it takes no codes
// and reports no character set.
Status WrittenFontCFF::EmbedCompositeProgram(const std::string& fontName, ObjectId& fontFile) {
    if (IsType1()) {
        Type1ToCffRequest request;
        request.fontName = fontName;
        request.cidKeyed = true;
        for (uint16_t glyph : composite_->GlyphIds()) {
            // Names and CIDs are parallel lists: each glyph adds one entry to both, so position
            // links them.
            request.glyphNames.push_back(face_.GlyphName(glyph));
            request.cids.push_back(CidOf(glyph));
        }
        Type1CffFont font;
        const FontProgramStatus status =
            ConvertType1ToCff(ByteSpan(face_.Bytes(), face_.Length()), request, font);
        if (status != FontProgramStatus::Ok) {
            TRACE_LOG("Type1ToCFFEmbeddedFontWriter::CreateCFFSubset, failed to write CID-keyed subset (%s)",
                      DescribeStatus(status));
            return Status::Failure;
        }
        return WriteCffFontFile(objects_, font.program, "CIDFontType0C", fontFile);
    }
    CffSubsetRequest request;
    request.kind = CffSubsetKind::CidKeyed;
    request.glyphIds = ProgramGlyphs(*composite_);
    request.fontName = fontName;
    CffSubset subset;
    const FontProgramStatus status =
        cffReadable_ ? WriteCffSubset(cff_, request, subset) : FontProgramStatus::WrongFormat;
    if (status != FontProgramStatus::Ok) {
        TRACE_LOG("CFFEmbeddedFontWriter::CreateCFFSubset, failed to write CID-keyed subset (%s)",
                  DescribeStatus(status));
        return Status::Failure;
    }
    return WriteCffFontFile(objects_, subset.program, "CIDFontType0C", fontFile);
}

Status WrittenFontCFF::WriteSimple(bool embed) {
    if (face_.PostScriptName().empty()) {
        TRACE_LOG("CFFANSIFontWriter::WriteFont, unexpected failure. no postscript font name for font");
        return Status::Failure;
    }
    SimpleFontRequest request;
    request.subtype = "Type1";
    request.descriptor.fontFileKey = "FontFile3";
    request.descriptor.fontName = face_.PostScriptName();
    // Lists only codes whose glyph name differs from the WinAnsi one. "A" at 65 needs no entry,
    // while a glyph placed at code 1 does, since WinAnsi leaves that code unnamed.
    for (const auto& [code, glyph] : simple_->TextGlyphsByCode()) {
        const std::string name = face_.GlyphName(glyph);
        if (name != winansi::GlyphNameOf(static_cast<uint8_t>(code)))
            request.differences.emplace_back(code, name);
    }
    std::vector<std::string> names;
    for (const auto& entry : simple_->Glyphs())
        names.push_back(face_.GlyphName(entry.first));
    request.descriptor.charSet = CharSetOf(names);
    if (embed) {
        // The prefix is added before embedding, so the program and the font dictionary carry the
        // same name.
        request.descriptor.fontName = objects_.NextSubsetPrefix() + "+" + request.descriptor.fontName;
        // A face that may not be embedded is no failure: the font is still written, only without
        // its program.
        if (FaceMayBeEmbedded(face_) &&
            Failed(EmbedSimpleProgram(request.descriptor.fontName, request.descriptor.fontFile,
                                      request.descriptor.charSet)))
            return Status::Failure;
    }
    return WriteSimpleFont(objects_, face_, *simple_, request);
}

Status WrittenFontCFF::WriteComposite(bool embed) {
    if (face_.PostScriptName().empty()) {
        TRACE_LOG("CIDFontWriter::WriteFont, unexpected failure. no postscript font name for font");
        return Status::Failure;
    }
    CompositeFontRequest request;
    request.descendantSubtype = "CIDFontType0";
    request.descriptor.fontFileKey = "FontFile3";
    request.descriptor.fontName = face_.PostScriptName();
    // A CID-keyed font passes on its own character collection, since its CIDs are numbered by it;
    // other fonts keep the request's defaults.
    if (info_.cidKeyed) {
        request.registry = info_.registry;
        request.ordering = info_.ordering;
        request.supplement = info_.supplement;
    }
    if (embed) {
        request.descriptor.fontName = objects_.NextSubsetPrefix() + "+" + request.descriptor.fontName;
        if (FaceMayBeEmbedded(face_) &&
            Failed(EmbedCompositeProgram(request.descriptor.fontName, request.descriptor.fontFile)))
            return Status::Failure;
    }
    return WriteCompositeFont(objects_, face_, *composite_, request);
}

// Writes just the fonts that text refers to. The simple font comes first, and if it fails the
// composite font is not attempted.
Status WrittenFontCFF::WriteFontDefinition(bool embed) {
    if (Referenced(simple_) && Failed(WriteSimple(embed))) {
        TRACE_LOG("WrittenFontCFF::WriteFontDefinition, Failed to write Ansi font definition");
        return Status::Failure;
    }
    if (Referenced(composite_) && Failed(WriteComposite(embed))) {
        TRACE_LOG("WrittenFontCFF::WriteFontDefinition, Failed to write CID font definition");
        return Status::Failure;
    }
    return Status::Success;
}

} // namespace kestrel
