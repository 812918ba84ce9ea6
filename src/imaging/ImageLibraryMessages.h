#pragma once

namespace kestrel {

// Passes what the image library said about its last call on this thread (why it failed, or the damage
// it got over) to the host's log as "<lead>: <message>"; nothing when it said nothing.
void LogImageLibraryMessage(const char* lead);

// The leads of those lines, which a host may look for.
constexpr const char* kDecodingFailed = "Image decoding failed";
constexpr const char* kImageRepaired = "Image repaired";
constexpr const char* kNotPassedThrough = "JPEG not embedded as it is";

} // namespace kestrel
