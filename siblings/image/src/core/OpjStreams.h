#pragma once

#include "core/ByteSpan.h"

#include <openjpeg.h>

#include <memory>
#include <vector>

namespace kimg {

struct OpjStreamCloser {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct OpjCodecCloser {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct OpjImageCloser {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using OpjStream = std::unique_ptr<opj_stream_t, OpjStreamCloser>;
using OpjCodec = std::unique_ptr<opj_codec_t, OpjCodecCloser>;
using OpjImage = std::unique_ptr<opj_image_t, OpjImageCloser>;

// The read position over caller bytes; must outlive the stream.
struct OpjInput {
    ByteSpan bytes;
    size_t position = 0;
};

// A growing buffer with a write position (JP2 boxes are patched by seeking back); must outlive the
// stream.
struct OpjOutput {
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

OpjStream makeOpjInputStream(OpjInput& input);
OpjStream makeOpjOutputStream(OpjOutput& output);
// Errors go nowhere but the return values; warnings are ignored.
void silenceOpjMessages(opj_codec_t* codec);
// Sizes the codec's worker pool by threadBudget(), replacing whatever OPJ_NUM_THREADS asked for: no
// workers at a budget of one (the calling thread does the work), else one per thread of the budget
// while the calling thread waits.
void useBudgetedOpjThreads(opj_codec_t* codec);

} // namespace kimg
