#pragma once

#include "QpdfObjects.h"
#include "TempFolder.h"

#include <kestrelpdf/kestrelpdf.h>

#include <memory>
#include <string>
#include <vector>

// A memory writer finished and released, its bytes in a file of a temporary folder.
struct FinishedDocument {
    explicit FinishedDocument(PdfWriter* writer);

    std::string bytes;
    kpdftest::TempFolder folder;
    std::string path;
    std::unique_ptr<QpdfObjects> objects;

    const Json::Value& FirstPage() const;
    static std::vector<double> Numbers(const Json::Value& array);
};

// A memory writer with the configuration.
PdfWriter* NewWriter(const char* config = "{}");
