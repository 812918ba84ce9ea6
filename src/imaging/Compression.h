#pragma once

#include "imaging/ImageInfo.h"
#include "imaging/WriterSettings.h"

namespace kestrel {

// Whether a requested compression code suits the image and the PDF version: PDF_OK, or
// PDF_ERR_BIT_DEPTH, PDF_ERR_PDF_VERSION (version too low), PDF_ERR_COMPRESSION (unknown code). Callers
// replace any refusal by the automatic choice.
int CheckCompression(int code, const ImageInfo& info, int pdfVersion);

// Encodes info's DIB with the code (PDF_COMPRESSION_AUTO: the automatic choice by depth) into info's
// encoded data; encodingType tells which encoding was made, a PDF_COMPRESSION_* code (CCITT G4, LZW and
// Flate come in a one-page TIFF). KIMG_OK, or the image library's failure.
// The settings' quality, PDF version and output type apply.
int EncodeImage(int code, const WriterSettings& settings, ImageInfo& info, int& encodingType);

// The steps every image caller shares: check, fall back to the automatic choice, encode; an encoder
// failure is logged for the host and becomes PDF_ERR_ENCODE.
int CheckAndEncode(int code, const WriterSettings& settings, ImageInfo& info, int& encodingType);

// The image library's JBIG2 options the settings ask for (lossless, or perceptually lossless).
int Jbig2Options(const WriterSettings& settings);

} // namespace kestrel
