/*
 * Takes reals out of JSON values and remembers in refused_ that a number was out of range. The
 * flag is never cleared, so use one reader per item and ask Refused after the last read.
 */
#include "base/RealReader.h"

#include <cmath>

namespace kestrel {

bool IsWritableReal(double value) {
    return std::isfinite(value) && std::fabs(value) <= kLargestReal;
}

namespace json {

std::optional<double> RealReader::Read(const Json::Value& value) {
    if (!value.isNumeric())
        return std::nullopt;
    const double number = value.asDouble();
    if (!IsWritableReal(number)) {
        refused_ = true;
        return std::nullopt;
    }
    return number;
}

std::optional<std::vector<double>> RealReader::ReadArray(const Json::Value& value) {
    if (!value.isArray())
        return std::nullopt;
    std::vector<double> numbers;
    for (const Json::Value& element : value) {
        const auto number = Read(element);
        // Stops at the first failing element, so later ones are not checked.
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
    }
    return numbers;
}

} // namespace json

} // namespace kestrel
