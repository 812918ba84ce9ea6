#include "core/Error.h"
#include "core/IccProfile.h"
#include "core/ImageLimits.h"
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
            const int alpha = in[3], cover = 255 - alpha;
            for (int c = 0; c < 3; ++c)
                out[c] = uint8_t((in[c] * alpha + 255 * cover + 127) / 255);
        }
    }
    return bitmap;
}

void decodeStill(ByteSpan bytes, int width, int height, const std::vector<uint8_t>& profile,
                 ImageSink& sink) {
    std::vector<uint8_t> bgra(size_t(width) * size_t(height) * 4);
    require(WebPDecodeBGRAInto(bytes.data, bytes.size, bgra.data(), bgra.size(), width * 4) != nullptr,
            Status::corrupt);
    sink.imageCount(1);
    Bitmap bitmap = fromBgra(bgra.data(), width, height);
    bitmap.embedProfile(profile);
    sink.image(std::move(bitmap));
}

struct AnimationCloser {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

void decodeAnimation(ByteSpan bytes, const std::vector<uint8_t>& profile, ImageSink& sink) {
    WebPData data{bytes.data, bytes.size};
    WebPAnimDecoderOptions options;
    require(WebPAnimDecoderOptionsInit(&options) != 0, Status::codec);
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, AnimationCloser> decoder(WebPAnimDecoderNew(&data, &options));
    require(decoder != nullptr, Status::corrupt);
    WebPAnimInfo info;
    require(WebPAnimDecoderGetInfo(decoder.get(), &info) != 0, Status::corrupt);
    checkImageSize(info.canvas_width, info.canvas_height);
    require(info.frame_count >= 1 && info.frame_count <= kMaxFrames, Status::corrupt);
    sink.imageCount(int(info.frame_count));
    for (uint32_t frame = 0; frame < info.frame_count && sink.wantsMore(); ++frame) {
        uint8_t* pixels = nullptr;
        int timestamp = 0;
        require(WebPAnimDecoderGetNext(decoder.get(), &pixels, &timestamp) != 0, Status::corrupt);
        Bitmap bitmap = fromBgra(pixels, int(info.canvas_width), int(info.canvas_height));
        bitmap.embedProfile(profile);
        sink.image(std::move(bitmap));
    }
}

// The profile of the ICCP chunk of an extended WebP file; empty when there is none.
std::vector<uint8_t> webpProfile(ByteSpan bytes) {
    WebPData data{bytes.data, bytes.size};
    WebPDemuxer* demuxer = WebPDemux(&data);
    if (!demuxer)
        return {};
    std::vector<uint8_t> profile;
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demuxer, "ICCP", 1, &chunk)) {
        profile = profileFor(ByteSpan{chunk.chunk.bytes, chunk.chunk.size}, 3);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demuxer);
    return profile;
}

} // namespace

void decodeWebp(ByteSpan bytes, ImageSink& sink) {
    WebPBitstreamFeatures features;
    require(WebPGetFeatures(bytes.data, bytes.size, &features) == VP8_STATUS_OK, Status::corrupt);
    checkImageSize(features.width, features.height);
    const std::vector<uint8_t> profile = webpProfile(bytes);
    if (features.has_animation)
        decodeAnimation(bytes, profile, sink);
    else
        decodeStill(bytes, features.width, features.height, profile, sink);
}

} // namespace kimg
