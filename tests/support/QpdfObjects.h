#pragma once

#include <json/value.h>

#include <string>
#include <vector>

// The objects of a PDF as qpdf reads them (qpdf --json=2), for walking the structure in tests.
class QpdfObjects {
public:
    explicit QpdfObjects(const std::string& pdfBytes);
    bool Valid() const { return objects_.isObject(); }
    const Json::Value& Trailer() const;
    // The value of "N 0 R" (a dictionary for most objects; the "dict" of a stream).
    const Json::Value& Object(const std::string& reference) const;
    const Json::Value& Root() const { return Object(Trailer()["/Root"].asString()); }

    // The decoded content streams of page index (0-based), in /Contents order; the file is at path.
    std::vector<std::string> PageContents(const std::string& path, int index = 0) const;

private:
    Json::Value objects_;
};
