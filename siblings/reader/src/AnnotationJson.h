// The annotations of an opened PDF in the JSON that the writer's AddAnnotationToPage accepts.
#pragma once

#include "OpenedPdf.h"

#include <string>

namespace kpdfr {

// {"annot": [...]} for one page, or for every page when pageIndex is -1; each element carries its
// "page", and "inReplyTo" / "popup" name other elements by their index. 803 for a page outside the
// document.
int BuildAnnotationJson(fz_context* ctx, const OpenedPdf& pdf, int pageIndex, std::string& json);

} // namespace kpdfr
