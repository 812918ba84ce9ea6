#pragma once

#include <kestrelpdf/kestrelpdf.h>

namespace kestrel {

class ImagePageWriter;

// What the host's image source callback hands over.
enum class ImageSourceKind {
    Bitmap,       // a packed DIB
    FilePath,     // a UTF-8 path of an image file
    EncodedBytes, // the bytes of an image file
};

// The page-making loop of the CreatePageFromImage* exports: asks the source for images 0 to count - 1 and
// writes one page per image (one per frame or page of a multi-image file), in order.
int MakePagesFromSource(ImagePageWriter& writer, void* userData, unsigned int count,
                        ImageSourceCallback source, ImageSourceKind kind);

// The BufferAllocator handed to the host: buffers from it are freed by this library.
int LibraryBufferAllocator(void** buffer, size_t size);

} // namespace kestrel
