/*
 * Decodes a WebP file held in memory into RGB bitmaps and hands them to an ImageSink. decodeWebp
 * reads the header and checks the size first, gathers the profile and orientation once, then takes
 * the animated or the still path. Both paths decode to BGRA, flatten that onto white and finish in
 * PictureFacts::apply, so every picture gets the same turn and profile. The sink learns the
 * picture count before the first picture arrives.
 */
#include "core/Error.h"
#include "core/ExifReader.h"
#include "core/IccProfile.h"
#include "core/ImageLimits.h"
#include "core/Orientation.h"
#include "decoders/Decoders.h"
#include "decoders/ImageSink.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>
#include <vector>

namespace kimg {
namespace {

constexpr int kMaxFrames = 10000;

// BGRA rows, top row first, composited onto white.
Bitmap fromBgra(const uint8_t* bgra, int width, int height) {
    Bitmap bitmap = Bitmap::rgb(width, height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = bgra + size_t(y) * size_t(width) * 4;
        uint8_t* out = bitmap.row(y);
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            // Adding 127 before the division rounds to the nearest value. A black sample at alpha
            // 128 gives (0 + 255 * 127 + 127) / 255 = 127; alpha 255 keeps the sample as it is and
            // alpha 0 gives 255.
            const int alpha = in[3], cover = 255 - alpha;
            for (int c = 0; c < 3; ++c)
                out[c] = uint8_t((in[c] * alpha + 255 * cover + 127) / 255);
        }
    }
    return bitmap;
}

// The data of a chunk of an extended WebP file (ICCP, EXIF); empty when there is none.
std::vector<uint8_t> webpChunk(ByteSpan bytes, const char* fourcc) {
    WebPData data{bytes.data, bytes.size};
    WebPDemuxer* demuxer = WebPDemux(&data);
    if (!demuxer)
        return {};
    std::vector<uint8_t> found;
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demuxer, fourcc, 1, &chunk)) {
        // The bytes are copied out before the iterator and the demuxer go, so the result depends
        // on neither.
        found.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demuxer);
    return found;
}

// What goes with every picture of the file: its profile, and the EXIF orientation it is stored in.
struct PictureFacts {
    std::vector<uint8_t> profile;
    int orientation = 0;

    void apply(Bitmap&& bitmap, ImageSink& sink) const {
        // The turn comes first, so the profile is attached to the very bitmap that is handed over.
        Bitmap upright = turnedUpright(std::move(bitmap), orientation);
        upright.embedProfile(profile);
        sink.image(std::move(upright));
    }
};

void decodeStill(ByteSpan bytes, int width, int height, const PictureFacts& facts, ImageSink& sink) {
    std::vector<uint8_t> bgra(size_t(width) * size_t(height) * 4);
    require(WebPDecodeBGRAInto(bytes.data, bytes.size, bgra.data(), bgra.size(), width * 4) != nullptr,
            Status::corrupt);
    // Announced only after the decoding succeeded: a corrupt still picture leaves the sink
    // untouched.
    sink.imageCount(1);
    facts.apply(fromBgra(bgra.data(), width, height), sink);
}

struct AnimationCloser {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

void decodeAnimation(ByteSpan bytes, const PictureFacts& facts, ImageSink& sink) {
    WebPData data{bytes.data, bytes.size};
    WebPAnimDecoderOptions options;
    require(WebPAnimDecoderOptionsInit(&options) != 0, Status::codec);
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, AnimationCloser> decoder(WebPAnimDecoderNew(&data, &options));
    require(decoder != nullptr, Status::corrupt);
    WebPAnimInfo info;
    require(WebPAnimDecoderGetInfo(decoder.get(), &info) != 0, Status::corrupt);
    // Frames come out at the full canvas size, so the canvas decides how large each bitmap gets.
    checkImageSize(info.canvas_width, info.canvas_height);
    require(info.frame_count >= 1 && info.frame_count <= kMaxFrames, Status::corrupt);
    sink.imageCount(int(info.frame_count));
    // The sink can end the loop early, though it was told the full frame count.
    for (uint32_t frame = 0; frame < info.frame_count && sink.wantsMore(); ++frame) {
        uint8_t* pixels = nullptr;
        int timestamp = 0;
        // The decoder owns these pixels and reuses them for the next frame; fromBgra copies them
        // in time.
        require(WebPAnimDecoderGetNext(decoder.get(), &pixels, &timestamp) != 0, Status::corrupt);
        facts.apply(fromBgra(pixels, int(info.canvas_width), int(info.canvas_height)), sink);
    }
}

} // namespace

void decodeWebp(ByteSpan bytes, ImageSink& sink) {
    WebPBitstreamFeatures features;
    require(WebPGetFeatures(bytes.data, bytes.size, &features) == VP8_STATUS_OK, Status::corrupt);
    checkImageSize(features.width, features.height);
    const std::vector<uint8_t> profile = webpChunk(bytes, "ICCP"), exif = webpChunk(bytes, "EXIF");
    const PictureFacts facts{profileFor(ByteSpan{profile.data(), profile.size()}, 3),
                             readExif(ByteSpan{exif.data(), exif.size()}).orientation};
    if (features.has_animation)
        decodeAnimation(bytes, facts, sink);
    else
        decodeStill(bytes, features.width, features.height, facts, sink);
}

} // namespace kimg
