// Classifying what an opened PDF holds: text, images, scans, OCR layers, encryption, PDF/A,
// annotations and form fields (the KPDFR_KIND_* flags).
#pragma once

#include "OpenedPdf.h"

namespace kpdfr {

int DetectContentKinds(fz_context* ctx, const OpenedPdf& pdf, int& kindFlags);

} // namespace kpdfr
