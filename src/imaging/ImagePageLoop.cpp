/*
 * Takes one image buffer at a time from the host and turns it into pages before asking for the
 * next. Bitmaps go straight to MakePage; paths and encoded bytes go through the image library,
 * which calls MakePageOfDeliveredImage for each decoded image. FilePages carries the result and
 * the counts from those callbacks back to MakePagesOfFile. The first failure ends the loop.
 */
#include "imaging/ImagePageLoop.h"

#include "base/Guarded.h"
#include "base/HostLog.h"
#include "imaging/ClusteredPage.h"
#include "imaging/ImageLibraryMessages.h"
#include "imaging/ImagePage.h"
#include "imaging/ImagePageWriter.h"
#include "imaging/WriterSettings.h"

#include <kestrelimage.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace kestrel {

namespace {

// Pairs with the malloc in LibraryBufferAllocator, so a buffer is released on every return path.
struct HostBufferRelease {
    void operator()(void* buffer) const { std::free(buffer); }
};
using HostBuffer = std::unique_ptr<void, HostBufferRelease>;

int MakePage(ImagePageWriter& writer, const uint8_t* dib, size_t size) {
    if (writer.Settings().docCompressorEnabled)
        return MakeClusteredPage(writer, dib, size);
    return CreatePageFromDIBData(writer, dib, size);
}

// A page that fails marks the writer, so that a file output is deleted at release; an image that cannot
// be loaded does not.
// The image library hands each image of a file over while it decodes; the page is made right then, so
// a multi-page file never holds more than one decoded image. Each page done is told to the host log with
// the file's image count, for hosts that show progress by pages.
struct FilePages {
    ImagePageWriter& writer;
    int result = PDF_OK;
    int delivered = 0;
    int count = 0;
};

// Tells the library to stop; the real error travels in FilePages::result.
constexpr int kStopLoading = 2;

int MakePageOfDeliveredImage(void* userData, const unsigned char* dib, size_t size) {
    auto* pages = static_cast<FilePages*>(userData);
    pages->result =
        Guarded<int>(PDF_ERR_NO_MEMORY, PDF_ERR_WRITER, [&] { return MakePage(pages->writer, dib, size); });
    // Counted even when the page failed, whereas the progress line below is only for pages that
    // succeeded.
    ++pages->delivered;
    if (pages->result != PDF_OK)
        return kStopLoading;
    HostLog::Write("Image %d of %d of the file done\n", pages->delivered, pages->count);
    return 0;
}

int KeepCount(void* userData, int count) {
    static_cast<FilePages*>(userData)->count = count;
    return 0;
}

int IgnoreDone(void*, int) {
    return 0;
}

int LoadFailed(ImageSourceKind kind, const std::string& path, unsigned int index) {
    LogImageLibraryMessage(kDecodingFailed);
    if (kind == ImageSourceKind::FilePath)
        HostLog::Write("LoadImage Failed of file: %s ! \n", path.c_str());
    else
        HostLog::Write("LoadImage Failed of page: %d ! \n", static_cast<int>(index));
    return PDF_ERR_IMAGE_LOAD;
}

int MakePagesOfFile(ImagePageWriter& writer, HostBuffer buffer, size_t size, ImageSourceKind kind,
                    unsigned int index) {
    FilePages pages{writer};
    const auto* bytes = static_cast<const unsigned char*>(buffer.get());
    std::string path;
    int loaded = 0;
    if (kind == ImageSourceKind::FilePath) {
        // The path ends at the first null byte or at size, so the host need not terminate it.
        path.assign(reinterpret_cast<const char*>(bytes),
                    strnlen(reinterpret_cast<const char*>(bytes), size));
        // The path is copied by now, so the buffer can go before decoding starts; bytes dangles
        // from here on. The other branch must keep its buffer until loading returns.
        buffer.reset();
        loaded =
            loadMultiImage(path.c_str(), &pages, KeepCount, MakePageOfDeliveredImage, IgnoreDone, nullptr);
    } else {
        loaded = loadMultiImageFromMem(bytes, size, &pages, KeepCount, MakePageOfDeliveredImage, IgnoreDone,
                                       nullptr);
    }
    // Checked before loaded, because a failed page also stops the load and would otherwise be
    // reported as an image that cannot be loaded.
    if (pages.result != PDF_OK) {
        writer.MarkFailed();
        return pages.result;
    }
    // A load that reports success but delivered no image counts as failed too.
    if (loaded != KIMG_OK || pages.delivered == 0)
        return LoadFailed(kind, path, index);
    LogImageLibraryMessage(kImageRepaired);
    return PDF_OK;
}

} // namespace

int LibraryBufferAllocator(void** buffer, size_t size) {
    // A size of 0 still asks for one byte, since malloc(0) may return null and would look like
    // exhausted memory.
    if (!buffer)
        return PDF_ERR_INVALID_ARGUMENT;
    *buffer = std::malloc(size == 0 ? 1 : size);
    return *buffer ? PDF_OK : PDF_ERR_NO_MEMORY;
}

int MakePagesFromSource(ImagePageWriter& writer, void* userData, unsigned int count,
                        ImageSourceCallback source, ImageSourceKind kind) {
    if (!writer.Engine())
        return PDF_ERR_INVALID_ARGUMENT;
    for (unsigned int index = 0; index < count; ++index) {
        void* raw = nullptr;
        size_t size = 0;
        const int supplied = source(userData, &raw, &size, LibraryBufferAllocator, count, index);
        // Owned before the status is checked, so a buffer left behind by a failing source is freed
        // as well.
        HostBuffer buffer(raw);
        if (supplied != PDF_OK)
            return supplied;
        // A null buffer with PDF_OK ends the loop early as a success, even when index has not
        // reached count.
        if (!buffer)
            return PDF_OK;
        if (kind != ImageSourceKind::Bitmap) {
            if (const int result = MakePagesOfFile(writer, std::move(buffer), size, kind, index);
                result != PDF_OK)
                return result;
            continue;
        }
        if (const int result = MakePage(writer, static_cast<const uint8_t*>(buffer.get()), size);
            result != PDF_OK) {
            // MakePagesOfFile marks the writer itself; the bitmap path has to do it here.
            writer.MarkFailed();
            return result;
        }
    }
    return PDF_OK;
}

} // namespace kestrel
