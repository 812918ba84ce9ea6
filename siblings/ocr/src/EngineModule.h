// The module that holds the recogniser on libtesseract (libkestrelocr-tesseract.so, beside the library
// folder of the program that uses it).
//
// libtesseract maps some forty libraries (leptonica, ICU, libarchive, curl, GnuTLS...), about 9 MB and
// a few milliseconds of start-up in every process that links it, and only the commands that recognise
// pages need it. So the engine is a module of its own, loaded the first time a recogniser is opened
// (RecogniserLoading); reading hOCR files needs no module.
#pragma once

#include "kestrelocr/Recogniser.h"

#include <string>

extern "C" {

// The engine with its languages loaded, or null with the reason in *error. Throws nothing.
typedef kestrelocr::Recogniser* (*KestrelOcrOpenFunction)(const kestrelocr::Settings* settings,
                                                          std::string* error);
}

namespace kestrelocr {

constexpr const char* kEngineModuleFile = "libkestrelocr-tesseract.so";
constexpr const char* kEngineOpenSymbol = "KestrelOcrOpenTesseract";

} // namespace kestrelocr
