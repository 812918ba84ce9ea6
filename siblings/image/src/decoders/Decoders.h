#pragma once

#include "core/ByteSpan.h"

namespace kimg {

class ImageSink;

// Each decoder reads one format, checks every size against the limits and fails with a status.
void decodeJpeg(ByteSpan bytes, ImageSink& sink);
void decodePng(ByteSpan bytes, ImageSink& sink);
void decodeTiff(ByteSpan bytes, ImageSink& sink);
void decodeBmp(ByteSpan bytes, ImageSink& sink);
void decodeGif(ByteSpan bytes, ImageSink& sink);
void decodeWebp(ByteSpan bytes, ImageSink& sink);
void decodeJpeg2000(ByteSpan bytes, ImageSink& sink);
void decodePnm(ByteSpan bytes, ImageSink& sink);

// Picks the decoder from the bytes' signature.
void decodeImage(ByteSpan bytes, ImageSink& sink);

} // namespace kimg
