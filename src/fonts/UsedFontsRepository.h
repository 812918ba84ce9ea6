#pragma once

#include "engine/Status.h"
#include "fonts/PDFUsedFont.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestrel {

class DocumentContext;
class FreeTypeLibrary;
class ObjectsContext;
class SystemFonts;
struct SystemFontFile;
struct SystemFontRequest;

// The fonts of one document, by (name, face index). The first attempt for a key decides it for the
// writer's life: an entry is never replaced, also when making its font failed. Fonts are written when
// the document is finished.
class UsedFontsRepository {
public:
    // Registers the writing of the fonts with the document; `fontFolders` (kept by reference) are searched
    // beside the system's fonts.
    UsedFontsRepository(DocumentContext& document, const std::vector<std::string>& fontFolders);
    ~UsedFontsRepository();
    UsedFontsRepository(const UsedFontsRepository&) = delete;
    UsedFontsRepository& operator=(const UsedFontsRepository&) = delete;

    // The font cached under (name, faceIndex), else one made from the bytes (which must stay valid until
    // the writer is released); null without bytes, or when the bytes make no usable font.
    PDFUsedFont* GetFontForFile(const uint8_t* bytes, size_t length, const std::string& name,
                                unsigned faceIndex);
    // The system font that answers the request, cached under its styled name; its bytes are kept here.
    PDFUsedFont* GetSystemFont(const SystemFontRequest& request);
    // The font that draws a character a text's font lacks: one of those already chosen for the request
    // when it has the character, else the installed face fontconfig finds best for the request among
    // those that have it. Null when no installed face has it (or it cannot be embedded). Choices are
    // kept for the document's life, so each character is looked up once.
    PDFUsedFont* GetFallbackFont(const SystemFontRequest& request, char32_t character);

    // Writes every font in cache order; entries without a font are passed over, so a text refused
    // earlier does not cost the host the document.
    Status WriteUsedFonts();

private:
    using Key = std::pair<std::string, unsigned>;

    SystemFonts& System();
    // The font of a file found on the system, its bytes read only when it is not cached yet.
    PDFUsedFont* FontOfSystemFile(const std::string& name, SystemFontFile& file);

    DocumentContext& document_;
    ObjectsContext& objects_;
    const std::vector<std::string>& fontFolders_;
    std::unique_ptr<FreeTypeLibrary> freeType_;
    std::unique_ptr<SystemFonts> systemFonts_;
    // The face index each styled system name was found with, so a repeated request reads no file.
    std::map<std::string, unsigned> systemFaceIndices_;
    // Moving a vector keeps its buffer, so faces keep reading these bytes as more are added.
    std::vector<std::vector<uint8_t>> systemFontBytes_;
    std::map<Key, std::unique_ptr<PDFUsedFont>> fonts_;
    // The fallback fonts chosen for each styled name, and the choice for each character.
    std::map<std::string, std::vector<PDFUsedFont*>> fallbacks_;
    std::map<std::pair<std::string, char32_t>, PDFUsedFont*> fallbackChoices_;
};

} // namespace kestrel
