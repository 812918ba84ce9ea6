// Build-time generator of the sRGB IEC61966-2.1 ICC profile (version 2) that archival output embeds.
// Writes a C++ source holding the profile bytes: make-srgb-profile OUTPUT.cpp
#include <lcms2.h>

#include <cstdio>
#include <vector>

namespace {

bool SetText(cmsHPROFILE profile, cmsTagSignature tag, const char* text) {
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    const bool ok = mlu && cmsMLUsetASCII(mlu, "en", "US", text) && cmsWriteTag(profile, tag, mlu);
    cmsMLUfree(mlu);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    if (!profile)
        return 1;
    cmsSetProfileVersion(profile, 2.1);
    if (!SetText(profile, cmsSigProfileDescriptionTag, "sRGB IEC61966-2.1") ||
        !SetText(profile, cmsSigCopyrightTag, "No copyright, use freely")) {
        cmsCloseProfile(profile);
        return 1;
    }
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, nullptr, &size)) {
        cmsCloseProfile(profile);
        return 1;
    }
    std::vector<unsigned char> bytes(size);
    const bool saved = cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    if (!saved)
        return 1;

    FILE* out = std::fopen(argv[1], "w");
    if (!out)
        return 1;
    std::fprintf(out, "// Generated at build time by make-srgb-profile (LittleCMS); do not edit.\n");
    std::fprintf(out, "#include \"engine/SrgbProfile.h\"\n\nnamespace kestrel {\n\nnamespace {\n");
    std::fprintf(out, "const unsigned char kProfile[%u] = {", static_cast<unsigned>(size));
    for (cmsUInt32Number i = 0; i < size; ++i)
        std::fprintf(out, "%s%u,", i % 20 == 0 ? "\n    " : "", bytes[i]);
    std::fprintf(out, "\n};\n} // namespace\n\n");
    std::fprintf(out,
                 "std::string SrgbProfile() { return std::string(reinterpret_cast<const char*>(kProfile), "
                 "sizeof kProfile); }\n\n} // namespace kestrel\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
