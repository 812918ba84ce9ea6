#pragma once

#include "imaging/ImageInfo.h"

namespace kestrel {

// Whether a requested compression code suits the image and the PDF version: 0, or 602 (bit depth), 603
// (version too low), 605 (unknown code). Callers replace any refusal by the automatic choice.
int CheckCompression(int code, const ImageInfo& info, int pdfVersion);

// Encodes info's DIB with the code (0: the automatic choice by depth) into info's encoded data;
// encodingType tells which encoding was made. 0, or the image library's non-zero result.
int EncodeImage(int code, int pdfVersion, ImageInfo& info, int& encodingType, int quality, int pdfOutputType);

// The steps every image caller shares: check, fall back to the automatic choice, encode; an encoder
// failure is logged for the host and becomes 604.
int CheckAndEncode(int code, int pdfVersion, ImageInfo& info, int& encodingType, int quality,
                   int pdfOutputType);

} // namespace kestrel
