// Pages of a document painted anew from the pages of another, their objects kept.
#pragma once

#include "OpenedPdf.h"

#include <utility>
#include <vector>

namespace kpdfr {

// For each pair (page of target, page of source), the target page paints the source page instead of
// what it painted: the source page becomes a form XObject of the target, drawn over the target's
// media box from its lower-left corner. With keepText, the target page's own contents stay after it
// with their images made empty forms (so the text they hold, such as an OCR layer, stays and the old
// pictures go); without it they go. The page objects stay what they were, so outlines, links, labels
// and annotations that lead to them still do, and the document keeps everything else.
int ReplacePageContents(fz_context* ctx, const OpenedPdf& target, const OpenedPdf& source,
                        const std::vector<std::pair<int, int>>& pages, bool keepText);

} // namespace kpdfr
