// The decoding functions of the C interface.
#include "kestrelimage.h"

#include "core/Delivery.h"
#include "core/Error.h"
#include "core/ExportGuard.h"
#include "core/FileInput.h"
#include "decoders/Decoders.h"
#include "decoders/ImageSink.h"
#include "exports/BufferHandOff.h"

#include <memory>
#include <optional>
#include <vector>

using namespace kimg;

namespace {

// Passes each image to the caller's callbacks as soon as it is decoded.
class CallbackSink : public ImageSink {
public:
    CallbackSink(void* userData, KimgImageCountCallback onCount, KimgWriteCallback receiver,
                 KimgImageDoneCallback onDone)
        : userData_(userData), onCount_(onCount), receiver_(receiver), onDone_(onDone) {}

    // A null onCount_ skips the report; a nonzero return from it is turned into Status::callback.
    void imageCount(int count) override {
        if (onCount_)
            require(onCount_(userData_, count) == 0, Status::callback);
    }
    void image(Bitmap&& bitmap) override {
        deliver(receiver_, userData_, bitmap.dib());
        if (onDone_)
            require(onDone_(userData_, delivered_) == 0, Status::callback);
        // Counted up after the callback, so images are numbered from 0: the first reports 0, the
        // second 1.
        ++delivered_;
    }
    // Never asks for an early stop; a caller ends the run through a nonzero return from onCount_
    // or onDone_.
    bool wantsMore() const override { return true; }

private:
    void* userData_;
    KimgImageCountCallback onCount_;
    KimgWriteCallback receiver_;
    KimgImageDoneCallback onDone_;
    int delivered_ = 0;
};

// Keeps the first image only.
class FirstImageSink : public ImageSink {
public:
    void imageCount(int) override {}
    // Images that still arrive after the first are dropped, so the result does not depend on the
    // decoder asking wantsMore() in time.
    void image(Bitmap&& bitmap) override {
        if (!first)
            first.emplace(std::move(bitmap));
    }
    bool wantsMore() const override { return !first; }

    std::optional<Bitmap> first;
};

} // namespace

extern "C" {

KIMG_API int loadMultiImage(const char* utf8Path, void* userData, KimgImageCountCallback onImageCount,
                            KimgWriteCallback receiver, KimgImageDoneCallback onImageDone,
                            int* /*reserved*/) {
    return guardExport([&] {
        // Only the path and the receiver are mandatory: CallbackSink tests the other two callbacks
        // for null before each use.
        require(utf8Path != nullptr && receiver != nullptr, Status::argument);
        FileInput file(utf8Path);
        CallbackSink sink(userData, onImageCount, receiver, onImageDone);
        decodeImageFile(file, sink);
    });
}

KIMG_API int loadMultiImageFromMem(const unsigned char* bytes, size_t size, void* userData,
                                   KimgImageCountCallback onImageCount, KimgWriteCallback receiver,
                                   KimgImageDoneCallback onImageDone, int* /*reserved*/) {
    return guardExport([&] {
        require(receiver != nullptr, Status::argument);
        CallbackSink sink(userData, onImageCount, receiver, onImageDone);
        decodeImage(ByteSpan{bytes, size}, sink);
    });
}

KIMG_API int loadOnepageImageFromMem(const unsigned char* bytes, size_t size, int /*reserved1*/,
                                     int /*reserved2*/, KimgAllocator allocator, void** outDib,
                                     size_t* outDibSize) {
    return guardExport([&] {
        // The pointers must be known to be non-null before they are cleared, and clearing comes
        // before decoding so that a failed decode leaves null and 0 rather than stale values.
        require(outDib != nullptr && outDibSize != nullptr && allocator != nullptr, Status::argument);
        *outDib = nullptr;
        *outDibSize = 0;
        FirstImageSink sink;
        decodeImage(ByteSpan{bytes, size}, sink);
        // A decode can end without delivering an image; that counts as corrupt input, and the
        // dereference below relies on this check.
        require(sink.first.has_value(), Status::corrupt);
        handOff(sink.first->dib(), allocator, outDib, outDibSize);
    });
}

} // extern "C"
