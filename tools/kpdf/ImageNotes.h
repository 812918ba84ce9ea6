#pragma once

#include <string>

namespace kpdf {

// What the library tells the host's log while kpdf images makes the pages of one input, turned into
// kpdf's words: why the input could not be decoded, the damage it got over, the compressions that did
// not apply to it, and the resolution assumed for it.
class ImageNotes {
public:
    // The LogCallback to install: keeps each line the library writes.
    static void Record(const char* format, ...);
    // Forgets what was kept; called before each input.
    static void Clear();
    // The library's reason why the input could not be decoded; empty when it gave none.
    static std::string DecodingFailure();
    // Prints each distinct note about the input once: "kpdf: INPUT: note".
    static void Print(const std::string& input);
    // Hands each line to watcher as well, as it comes (null: to none).
    static void Watch(void (*watcher)(const std::string& line));
    // Whether Print tells that a resolution was assumed (not when the user chose it, nor under -q).
    static void TellAssumedResolution(bool tell);
};

} // namespace kpdf
