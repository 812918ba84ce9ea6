#pragma once

#include "core/ByteSpan.h"

namespace kimg {

class ByteInput;
class FileInput;
class ImageSink;

// Each decoder reads one format, checks every size against the limits and fails with a status.
void decodeJpeg(ByteSpan bytes, ImageSink& sink);
void decodePng(ByteSpan bytes, ImageSink& sink);
void decodeTiff(ByteSpan bytes, ImageSink& sink);
void decodeBmp(ByteSpan bytes, ImageSink& sink);
// The plain BMP files (uncompressed, 24 bits or a palette, no profile) from the file in one pass; false,
// having taken nothing, for the others.
bool decodeBmpInOnePass(FileInput& file, ImageSink& sink);
void decodeGif(ByteSpan bytes, ImageSink& sink);
void decodeWebp(ByteSpan bytes, ImageSink& sink);
void decodeJpeg2000(ByteSpan bytes, ImageSink& sink);
void decodePnm(ByteInput& input, ImageSink& sink);

// Picks the decoder from the bytes' signature.
void decodeImage(ByteSpan bytes, ImageSink& sink);
// The same for a file, which formats decoded in one pass read as they go.
void decodeImageFile(FileInput& file, ImageSink& sink);

} // namespace kimg
