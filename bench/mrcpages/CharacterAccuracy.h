// OCR character accuracy: 1 - (edit distance / reference length) over texts with their white space
// collapsed to single spaces and typographic ligatures spelt out, as OCR engines read them.
#pragma once

#include <string>

// Percent, never below 0; 100 for two empty texts.
double CharacterAccuracy(const std::string& referenceUtf8, const std::string& recognisedUtf8);
