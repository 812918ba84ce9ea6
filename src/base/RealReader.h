#pragma once

#include <json/value.h>

#include <optional>
#include <vector>

namespace kestrel {

// The largest magnitude of a real the host hands over (coordinates, sizes, lengths, page sizes): 2^24.
// Reals are written in fixed notation, so an integral value becomes an integer token and has to stay
// within PDF's 32-bit integers, with room for the sums and differences the drawing code derives from it
// (box widths, centring, placement). MuPDF holds reals as single-precision floats, whose whole numbers are
// exact up to 2^24, and 2^24 points (5.9 km) are more than any page needs. qpdf, poppler and MuPDF read
// every value up to this one without a warning; a finite double, written out, may have 309 digits.
inline constexpr double kLargestReal = 16777216;

// A finite number within +-kLargestReal.
bool IsWritableReal(double value);

namespace json {

// Reads the reals of one JSON item. A number beyond kLargestReal is not taken and refuses the whole item,
// so that its caller writes nothing of it; a value of another type is only not taken.
class RealReader {
public:
    std::optional<double> Read(const Json::Value& value);
    // The numbers of an array whose elements are all numbers; none when one is not.
    std::optional<std::vector<double>> ReadArray(const Json::Value& value);
    bool Refused() const { return refused_; }

private:
    bool refused_ = false;
};

} // namespace json

} // namespace kestrel
