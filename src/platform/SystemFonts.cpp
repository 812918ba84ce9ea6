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
    if (!configuration_->config)
        return;
    for (const std::string& folder : extraFolders)
        FcConfigAppFontAddDir(configuration_->config, reinterpret_cast<const FcChar8*>(folder.c_str()));
}

SystemFonts::~SystemFonts() = default;

bool SystemFonts::Find(const SystemFontRequest& request, SystemFontFile& file) const {
    if (request.faceName.empty() || !configuration_->config)
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.faceName.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if ((request.pitchAndFamily & 3) == kFixedPitch)
        FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    if (const char* language = LanguageOfCharSet(request.charSet))
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    // Outline fonts only: the platform service gives TrueType faces, never bitmaps.
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(configuration_->config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(configuration_->config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* path = nullptr;
    int index = 0;
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (found) {
        file.path = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch || index < 0)
            index = 0;
        file.faceIndex = static_cast<unsigned>(index & 0xFFFF);
    }
    FcPatternDestroy(match);
    return found && ReadWholeFile(file.path, file.bytes);
}

std::string StyledFontName(const SystemFontRequest& request) {
    if (request.bold && request.italic)
        return request.faceName + "-BoldItalic";
    if (request.bold)
        return request.faceName + "-Bold";
    if (request.italic)
        return request.faceName + "-Italic";
    return request.faceName;
}

} // namespace kestrel
