/*
 * Answers font requests through fontconfig with the path, face index and bytes of a font file. A
 * request becomes a pattern, and its one best match comes from the configuration that the
 * constructor loads and all lookups share. Find reads the matched file at once; FindCovering
 * checks the face's character set instead and leaves reading to a later ReadFontFile, which needs
 * the path already set. Patterns are destroyed before each lookup returns, so what the caller
 * needs is copied out first.
 */
#include "platform/SystemFonts.h"

#include "platform/Files.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>

namespace kestrel {

namespace {

// The language whose characters a Windows character set stands for, so that the face chosen covers them.
const char* LanguageOfCharSet(int charSet) {
    switch (charSet) {
    case 128:
        return "ja";
    case 129:
        return "ko";
    case 134:
        return "zh-cn";
    case 136:
        return "zh-tw";
    case 161:
        return "el";
    case 162:
        return "tr";
    case 177:
        return "he";
    case 178:
        return "ar";
    case 204:
        return "ru";
    case 222:
        return "th";
    case 238:
        return "cs";
    default:
        // No language is added to the pattern then, as for the default charSet of 1.
        return nullptr;
    }
}

constexpr int kFixedPitch = 1;

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::FILE* file = platform::OpenFile(path, "rb");
    if (!file)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    // An empty file, or one whose length cannot be told, counts as a failure. The stream must
    // return to the start, or fread would find nothing after the seek to the end.
    ok = size > 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}

} // namespace

struct SystemFonts::Configuration {
    FcConfig* config = nullptr;
    ~Configuration() {
        if (config)
            FcConfigDestroy(config);
    }
};

SystemFonts::SystemFonts(const std::vector<std::string>& extraFolders)
    : configuration_(std::make_unique<Configuration>()) {
    configuration_->config = FcInitLoadConfigAndFonts();
    // A failed load leaves config null; BestMatch then returns null, so Find and FindCovering both
    // answer false.
    if (!configuration_->config)
        return;
    for (const std::string& folder : extraFolders)
        FcConfigAppFontAddDir(configuration_->config, reinterpret_cast<const FcChar8*>(folder.c_str()));
}

// Defined here because unique_ptr can only delete Configuration where that type is complete.
SystemFonts::~SystemFonts() = default;

namespace {

// The pattern of a request (with a character it must have, unless 0), substituted as fontconfig does
// before matching.
FcPattern* RequestPattern(FcConfig* config, const SystemFontRequest& request, char32_t character) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.faceName.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The low two bits hold the pitch: 49 & 3 is 1 and asks for a monospaced face, 34 & 3 is 2 and
    // does not.
    if ((request.pitchAndFamily & 3) == kFixedPitch)
        FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    if (const char* language = LanguageOfCharSet(request.charSet))
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    if (character != 0) {
        FcCharSet* characters = FcCharSetCreate();
        FcCharSetAddChar(characters, character);
        FcPatternAddCharSet(pattern, FC_CHARSET, characters);
        FcCharSetDestroy(characters);
    }
    // Outline fonts only: the platform service gives TrueType faces, never bitmaps.
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // Both substitutions must come before FcFontMatch: the first applies the configuration's
    // rules, such as family aliases, and the second fills in values still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

// The best match of a request, to be destroyed; null when fontconfig has none.
FcPattern* BestMatch(FcConfig* config, const SystemFontRequest& request, char32_t character) {
    FcPattern* pattern = config ? RequestPattern(config, request, character) : nullptr;
    if (!pattern)
        return nullptr;
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    return match;
}

// The path and face index of a match.
bool MatchedFile(FcPattern* match, SystemFontFile& file) {
    FcChar8* path = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &path) != FcResultMatch || !path)
        return false;
    // The string belongs to the match, so it is copied before the caller destroys that pattern.
    file.path = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch || index < 0)
        index = 0;
    // Fontconfig keeps a variable font's named instance in the upper 16 bits; only the face number
    // stays, so 0x00020001 gives 1.
    file.faceIndex = static_cast<unsigned>(index & 0xFFFF);
    return true;
}

} // namespace

bool SystemFonts::Find(const SystemFontRequest& request, SystemFontFile& file) const {
    if (request.faceName.empty())
        return false;
    FcPattern* match = BestMatch(configuration_->config, request, 0);
    if (!match)
        return false;
    const bool found = MatchedFile(match, file);
    FcPatternDestroy(match);
    return found && ReadFontFile(file);
}

bool SystemFonts::FindCovering(const SystemFontRequest& request, char32_t character,
                               SystemFontFile& file) const {
    FcPattern* match = BestMatch(configuration_->config, request, character);
    if (!match)
        return false;
    // The match is the best face, which need not have the character when none does.
    FcCharSet* characters = nullptr;
    // The set read here belongs to the match: it is not destroyed separately and must be queried
    // before the match goes.
    const bool covers = FcPatternGetCharSet(match, FC_CHARSET, 0, &characters) == FcResultMatch &&
                        FcCharSetHasChar(characters, character);
    const bool found = covers && MatchedFile(match, file);
    FcPatternDestroy(match);
    return found;
}

bool ReadFontFile(SystemFontFile& file) {
    return ReadWholeFile(file.path, file.bytes);
}

std::string StyledFontName(const SystemFontRequest& request) {
    // The combined case is tested first, since the bold test alone would also accept a bold italic
    // request.
    if (request.bold && request.italic)
        return request.faceName + "-BoldItalic";
    if (request.bold)
        return request.faceName + "-Bold";
    if (request.italic)
        return request.faceName + "-Italic";
    return request.faceName;
}

} // namespace kestrel
