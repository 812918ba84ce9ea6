#pragma once

#include "annotations/AnnotationRecord.h"
#include "base/RealReader.h"

#include <json/value.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::annotation_json {

// Every number goes through the reals reader of the annotation, so that one too large to be written
// refuses it.

// The numbers of an array whose size is one of the given ones and whose elements are all numbers.
std::optional<std::vector<double>> Numbers(json::RealReader& reals, const Json::Value& value,
                                           std::initializer_list<unsigned> sizes);
// An array of three or four integers 0..255; the first three are the colour.
std::optional<AnnotationColour> Colour(const Json::Value& value);
// A date text: set (possibly with an unset date inside) whenever the value is a string.
std::optional<DocumentDate> Date(const Json::Value& value);
// A number within [minimum, maximum].
std::optional<double> NumberWithin(json::RealReader& reals, const Json::Value& value, double minimum,
                                   double maximum);
std::optional<BorderStyle> ReadBorderStyle(json::RealReader& reals, const Json::Value& value);
std::optional<BorderEffect> ReadBorderEffect(json::RealReader& reals, const Json::Value& value);

} // namespace kestrel::annotation_json
