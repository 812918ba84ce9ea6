// The document information entries exchanged as JSON, and their /Info keys.
#pragma once

#include <mupdf/pdf.h>

#include <cstddef>

namespace kpdfr {

struct InfoKey {
    const char* json;
    pdf_obj* pdfName;
};

extern const InfoKey kInfoKeys[];
extern const size_t kInfoKeyCount;

} // namespace kpdfr
