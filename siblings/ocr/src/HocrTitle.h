#pragma once

#include "kestrelocr/PageText.h"

#include <optional>
#include <string>

namespace kestrelocr {

// The properties of an hOCR title attribute that place text: "bbox l t r b; baseline slope offset;
// x_size s; x_wconf c". Absent or malformed properties stay unset.
struct HocrTitle {
    std::optional<PixelBox> box;
    std::optional<double> slope, offset; // the baseline, from the box's lower-left corner
    std::optional<double> size, confidence;

    static HocrTitle Parse(const std::string& title);
    // The baseline of a line with this title in box.
    Baseline LineBaseline(const PixelBox& box) const;
};

} // namespace kestrelocr
