#pragma once

#include <string>

namespace kestrel {

// The sRGB IEC61966-2.1 ICC profile (version 2) embedded as the output intent of archival output.
// Its bytes are made at build time with LittleCMS (tools/srgb-profile).
std::string SrgbProfile();

} // namespace kestrel
