#pragma once

#include <json/value.h>

#include <string>

// The objects of a PDF as qpdf reads them (qpdf --json=2), for walking the structure in tests.
class QpdfObjects {
public:
    explicit QpdfObjects(const std::string& pdfBytes);
    bool Valid() const { return objects_.isObject(); }
    const Json::Value& Trailer() const;
    // The value of "N 0 R" (a dictionary for most objects; the "dict" of a stream).
    const Json::Value& Object(const std::string& reference) const;
    const Json::Value& Root() const { return Object(Trailer()["/Root"].asString()); }

private:
    Json::Value objects_;
};
