#pragma once

#include "QpdfObjects.h"
#include "TempFolder.h"

#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

// One 400 x 400 page with the annotations of one AddAnnotationToPage call, finished and checked.
struct AnnotatedPage {
    int result = -1;
    std::string bytes;
    std::string path;
    std::unique_ptr<kpdftest::TempFolder> folder;
    std::unique_ptr<QpdfObjects> objects;

    // The page's /Annots references, in order.
    std::vector<std::string> Annots() const;
    // Annotation dictionary i of /Annots.
    const Json::Value& Annot(size_t index) const;
    // The decoded stream of the annotation's /AP /N form.
    std::string Appearance(size_t index) const;
    // The raw text of object "N 0 R" as written.
    std::string RawObject(const std::string& reference) const;
};

// pathJson, when not empty, is drawn on the page first.
AnnotatedPage WriteAnnotatedPage(const std::string& annotationJson, const char* config = "{}",
                                 const std::string& pathJson = "");
// {"annot": [element]}
std::string OneAnnotation(const std::string& element);
int ObjectNumber(const std::string& reference);
// What the reader library's ReadPdfAnnot gives for page 0 of the file; null when it fails.
Json::Value ReadBackAnnotations(const std::string& path, std::string* text = nullptr);
Json::Value ParseJson(const std::string& text);
