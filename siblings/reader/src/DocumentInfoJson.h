// The document information of an opened PDF as the JSON text the host reads.
#pragma once

#include "OpenedPdf.h"

#include <string>

namespace kpdfr {

// {"version": 1.7, the eight information texts (empty when absent), "pageCount", "encrypted",
// "unreadablePages": [page indices]}.
int BuildDocumentInfoJson(fz_context* ctx, const OpenedPdf& pdf, std::string& json);

} // namespace kpdfr
