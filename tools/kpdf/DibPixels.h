#pragma once

#include <kestrelocr/Recogniser.h>

#include <string>
#include <vector>

namespace kpdf {

// A decoded image as the OCR engine takes it: rows top first, grey when the image is bilevel or grey,
// RGB otherwise.
struct DibPixels {
    std::vector<unsigned char> pixels;
    int width = 0, height = 0, bytesPerPixel = 1;
    double xDpi = 0, yDpi = 0; // 0: the image gives none

    kestrelocr::Bitmap Bitmap(int assumedDpi) const;
};

// The pixels of a packed DIB of the image library (1, 4, 8, 24 or 32 bits, a colour table below 24);
// false when the bytes are not one.
bool ReadDibPixels(const std::string& dib, DibPixels& out);

} // namespace kpdf
