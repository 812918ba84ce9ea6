/*
 * Makes and caches the fonts a document uses, and writes them when the document asks for it.
 * Requests for system fonts and fallback fonts are first resolved to a file, then go through
 * FontOfSystemFile to GetFontForFile, where fonts are created. Failures are remembered as null
 * entries, so the same question is not worked out twice. The FreeType library and the system font
 * search are set up on first use.
 */
#include "fonts/UsedFontsRepository.h"

#include "base/TraceLog.h"
#include "engine/DocumentContext.h"
#include "engine/ObjectsContext.h"
#include "fonts/FontProgramCheck.h"
#include "fonts/FreeTypeLibrary.h"
#include "platform/SystemFonts.h"

namespace kestrel {

UsedFontsRepository::UsedFontsRepository(DocumentContext& document,
                                         const std::vector<std::string>& fontFolders)
    : document_(document), objects_(document.Objects()), fontFolders_(fontFolders) {
    // The callback holds this object's address, so the repository must still exist when the
    // document runs it.
    document_.SetUsedFontsWriter([this]() { return WriteUsedFonts(); });
}

UsedFontsRepository::~UsedFontsRepository() {
    // Faces read the system font bytes: they go first.
    fonts_.clear();
}

PDFUsedFont* UsedFontsRepository::GetFontForFile(const uint8_t* bytes, size_t length, const std::string& name,
                                                 unsigned faceIndex) {
    const Key key(name, faceIndex);
    const auto cached = fonts_.find(key);
    if (cached != fonts_.end())
        return cached->second.get();
    // Returning before an entry is made leaves the key undecided, so a later call that brings
    // bytes can still create the font.
    if (!bytes)
        return nullptr;
    if (!freeType_)
        freeType_ = std::make_unique<FreeTypeLibrary>();
    std::unique_ptr<FontFace> face = freeType_->OpenFace(bytes, length, faceIndex);
    // Inserts a null entry before the outcome is known. Each failure return below leaves it null,
    // and the next request for the key gets that null from the cache.
    std::unique_ptr<PDFUsedFont>& entry = fonts_[key];
    if (!face) {
        TRACE_LOG("UsedFontsRepository::GetFontForFile, Failed to load font buffer");
        return nullptr;
    }
    auto font = std::make_unique<PDFUsedFont>(std::move(face), objects_, document_.EmbedFonts());
    if (!font->IsValid()) {
        TRACE_LOG("UsedFontsRepository::GetFontForFile, Unreckognized font format for font buffer");
        return nullptr;
    }
    // Only embedding needs a font program that can be written, so without it this check is
    // skipped.
    if (document_.EmbedFonts() && !CanWriteFontProgram(font->Face()))
        return nullptr;
    entry = std::move(font);
    return entry.get();
}

SystemFonts& UsedFontsRepository::System() {
    if (!systemFonts_)
        systemFonts_ = std::make_unique<SystemFonts>(fontFolders_);
    return *systemFonts_;
}

PDFUsedFont* UsedFontsRepository::FontOfSystemFile(const std::string& name, SystemFontFile& file) {
    if (fonts_.count(Key(name, file.faceIndex)))
        return GetFontForFile(nullptr, 0, name, file.faceIndex);
    if (file.bytes.empty() && !ReadFontFile(file))
        return nullptr;
    // The bytes move into the repository before the face is opened on them, because the face goes
    // on reading them.
    systemFontBytes_.push_back(std::move(file.bytes));
    const std::vector<uint8_t>& bytes = systemFontBytes_.back();
    return GetFontForFile(bytes.data(), bytes.size(), name, file.faceIndex);
}

PDFUsedFont* UsedFontsRepository::GetSystemFont(const SystemFontRequest& request) {
    const std::string styledName = StyledFontName(request);
    const auto known = systemFaceIndices_.find(styledName);
    if (known != systemFaceIndices_.end())
        return GetFontForFile(nullptr, 0, styledName, known->second);
    SystemFontFile file;
    if (!System().Find(request, file))
        return nullptr;
    // Noted before the font is made: if reading the file or making the font fails, a repeated
    // request finds the name here and gets null without another search.
    systemFaceIndices_.emplace(styledName, file.faceIndex);
    return FontOfSystemFile(styledName, file);
}

PDFUsedFont* UsedFontsRepository::GetFallbackFont(const SystemFontRequest& request, char32_t character) {
    const std::string styledName = StyledFontName(request);
    // The null placed here serves as the remembered answer when the search below fails. Map
    // iterators survive later insertions, so choice can be filled in at the end.
    const auto choice = fallbackChoices_.emplace(std::make_pair(styledName, character), nullptr);
    if (!choice.second)
        return choice.first->second;
    std::vector<PDFUsedFont*>& chosen = fallbacks_[styledName];
    for (PDFUsedFont* font : chosen)
        if (font->Covers(character))
            return choice.first->second = font;
    SystemFontFile file;
    if (!System().FindCovering(request, character, file))
        return nullptr;
    // Fallback faces are cached under their file, whatever request found them first.
    PDFUsedFont* font = FontOfSystemFile("fallback:" + file.path, file);
    if (!font || !font->Covers(character))
        return nullptr;
    // No font gets in twice: one already listed that covers the character would have been returned
    // by the loop above.
    chosen.push_back(font);
    return choice.first->second = font;
}

Status UsedFontsRepository::WriteUsedFonts() {
    for (const auto& [key, font] : fonts_)
        if (font && Failed(font->WriteFontDefinition()))
            return Status::Failure;
    return Status::Success;
}

} // namespace kestrel
