/*
 * Turns an hOCR title into optional values, and those into the baseline of a line. Parse splits
 * the title at semicolons and takes a property when its name, its count of numbers and their
 * ranges all fit. LineBaseline counts an unset slope or offset as zero, so a title without a
 * baseline gives the box's bottom edge.
 */
#include "HocrTitle.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace kestrelocr {

namespace {

// The numbers after a property's name, as many as parse (a bad one ends the list).
std::vector<double> Numbers(std::istringstream& words) {
    std::vector<double> numbers;
    std::string word;
    while (words >> word && numbers.size() < 8) {
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        // The whole word must parse to a finite value: "12px", "nan" or a number too large for a
        // double ends the list.
        if (end == word.c_str() || *end != '\0' || !std::isfinite(value))
            break;
        numbers.push_back(value);
    }
    return numbers;
}

// Pixel coordinates beyond this are not a page's.
constexpr double kLargestCoordinate = 1 << 20;

bool IsCoordinate(double value) {
    return value >= -kLargestCoordinate && value <= kLargestCoordinate;
}

} // namespace

HocrTitle HocrTitle::Parse(const std::string& title) {
    HocrTitle parsed;
    std::istringstream properties(title);
    std::string property;
    // A repeated property replaces the earlier one when it is well formed and leaves it alone when
    // it is not.
    while (std::getline(properties, property, ';')) {
        std::istringstream words(property);
        std::string name;
        if (!(words >> name))
            continue;
        const std::vector<double> values = Numbers(words);
        if (name == "bbox" && values.size() == 4) {
            bool sane = values[0] <= values[2] && values[1] <= values[3];
            // The range is checked before the casts below, as converting a double that int cannot
            // hold is undefined.
            for (const double value : values)
                sane = sane && IsCoordinate(value);
            if (sane)
                parsed.box = PixelBox{int(values[0]), int(values[1]), int(values[2]), int(values[3])};
        } else if (name == "baseline" && values.size() == 2 && std::fabs(values[0]) <= 10 &&
                   IsCoordinate(values[1])) {
            parsed.slope = values[0];
            parsed.offset = values[1];
        } else if (name == "x_size" && values.size() == 1 && values[0] > 0 && IsCoordinate(values[0])) {
            parsed.size = values[0];
        } else if (name == "x_wconf" && values.size() == 1 && values[0] >= 0 && values[0] <= 100) {
            parsed.confidence = values[0];
        }
    }
    return parsed;
}

Baseline HocrTitle::LineBaseline(const PixelBox& box) const {
    const double left = box.left, right = box.right;
    const double y = box.bottom + offset.value_or(0);
    return Baseline{left, y, right, y + slope.value_or(0) * (right - left)};
}

} // namespace kestrelocr
