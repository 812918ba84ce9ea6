#pragma once

#include "kestrelocr/PageText.h"

#include <memory>
#include <string>

namespace kestrelocr {

// A page bitmap: rows top first, 1 (grey) or 3 (RGB) bytes a pixel, stride bytes a row (at least
// width * bytesPerPixel); the pixels stay the caller's.
struct Bitmap {
    const unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    int bytesPerPixel = 1;
    int stride = 0;
    int dpi = 300; // the resolution the page was scanned at
};

struct Settings {
    // Languages joined by "+", as the traineddata files are named ("eng", "eng+deu").
    std::string languages = "eng";
    // The page segmentation mode, 0 to 13 (3: fully automatic, without orientation detection).
    int pageSegmentation = 3;
    // The folder holding the traineddata files; empty: the engine's own default.
    std::string dataPath;
};

// One OCR engine, loaded once and used for page after page. An engine is not shared between threads:
// give each thread its own.
class Recogniser {
public:
    // The engine with its languages loaded; null with the reason in error when a language cannot be
    // loaded or the settings are not valid.
    static std::unique_ptr<Recogniser> Open(const Settings& settings, std::string& error);
    virtual ~Recogniser() = default;

    // Recognises the bitmap. False with the reason in error when the bitmap is not valid or the engine
    // fails; text then holds nothing.
    virtual bool Recognise(const Bitmap& bitmap, PageText& text, std::string& error) = 0;
};

} // namespace kestrelocr
