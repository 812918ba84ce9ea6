#pragma once

#include "FontProgramStatus.h"

#include <string>
#include <vector>

namespace fonttest {

// Font files from Debian's font packages, read where the packages install them.
namespace paths {
inline const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const kLiberationSerif =
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
inline const char* const kNotoSansCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
inline const char* const kNimbusRomanOtf = "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf";
inline const char* const kNimbusSansOtf = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
inline const char* const kTexGyreTermes =
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf";
inline const char* const kNimbusRomanT1 = "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1";
inline const char* const kNimbusSansPfb = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";
inline const char* const kUrwType1Folder = "/usr/share/fonts/type1/urw-base35";
inline const char* const kUrwBookmanT1 = "/usr/share/fonts/type1/urw-base35/URWBookman-Light.t1";
} // namespace paths

std::vector<uint8_t> ReadFile(const std::string& path);
kestrel::fontprograms::ByteSpan Span(const std::vector<uint8_t>& bytes);
// Writes bytes to a fresh file in the test's temporary folder and returns its path.
std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes);
// Runs a shell command with its output discarded; returns its exit code (-1 when it did not run).
int RunQuietly(const std::string& command);
// Runs a shell command as given; returns its exit code (-1 when it did not run).
int RunCommand(const std::string& command);
bool ToolAvailable(const std::string& tool);
// ots-sanitize and fontTools' ttx both accept the font file.
void ExpectCheckersAccept(const std::string& path);

} // namespace fonttest
