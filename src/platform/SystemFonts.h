#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrel {

// What a text asks of a font by name, which the document's fonts or else the system's answer: a face
// name and style, the character set its script needs and the pitch.
struct SystemFontRequest {
    std::string faceName;
    bool bold = false;
    bool italic = false;
    int charSet = 1;        // Windows character-set number; picks a face that covers the script
    int pitchAndFamily = 0; // Windows pitch and family; fixed pitch asks for a monospaced face
};

// The whole file of the face that answers a request.
struct SystemFontFile {
    std::vector<uint8_t> bytes;
    unsigned faceIndex = 0;
    std::string path;
};

// The installed fonts, through fontconfig, plus the folders a writer names; a configuration of its own
// so that one writer's folders do not reach another.
class SystemFonts {
public:
    explicit SystemFonts(const std::vector<std::string>& extraFolders);
    ~SystemFonts();
    SystemFonts(const SystemFonts&) = delete;
    SystemFonts& operator=(const SystemFonts&) = delete;

    // Like the platform's font mapper, it gives a substitute for a name it does not know; false only for
    // an empty name or when no face at all can be had or read.
    bool Find(const SystemFontRequest& request, SystemFontFile& file) const;
    // The face that best answers the request among those with a glyph for the character: its path and
    // face index, its bytes left unread. False when no installed face has the character.
    bool FindCovering(const SystemFontRequest& request, char32_t character, SystemFontFile& file) const;

private:
    struct Configuration;
    std::unique_ptr<Configuration> configuration_;
};

// Reads the whole file of a face found by path.
bool ReadFontFile(SystemFontFile& file);

// The cache name of a system font: the face name and "-BoldItalic", "-Bold" or "-Italic".
std::string StyledFontName(const SystemFontRequest& request);

} // namespace kestrel
