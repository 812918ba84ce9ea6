#pragma once

#include "kestrelocr/PageText.h"

#include <string>
#include <vector>

namespace kestrelocr {

// Reads the pages of an hOCR document (XHTML with ocr_page, ocr_carea or ocrx_block, ocr_line and its
// kin, ocrx_word elements and their title properties bbox, baseline, x_size, x_wconf), in document
// order. A line outside a block gets a block of its own, words outside a line a line of their own.
// Markup that is not well formed is read as far as it makes sense; limits on the size, depth, pages
// and words keep a hostile file from taking unbounded time or memory. False with the reason in error
// when there is no page, or a page has no sane size (its bbox).
bool ReadHocr(const std::string& document, std::vector<PageText>& pages, std::string& error);

} // namespace kestrelocr
