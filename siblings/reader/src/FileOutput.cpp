/*
 * Lets MuPDF write through a stdio file while FileOutputState counts the bytes.
 */
#include "FileOutput.h"

namespace kpdfr {
namespace {

constexpr int kOutputBufferSize = 64 * 1024;

void WriteToFile(fz_context* ctx, void* opaque, const void* data, size_t length) {
    auto* state = static_cast<FileOutputState*>(opaque);
    // MuPDF buffers the output, so a failure here may only surface at a later flush or close.
    if (std::fwrite(data, 1, length, state->file) != length) {
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot write the output file");
    }
    state->position += static_cast<int64_t>(length);
}

int64_t TellInFile(fz_context*, void* opaque) {
    return static_cast<FileOutputState*>(opaque)->position;
}

} // namespace

fz_output* NewFileOutput(fz_context* ctx, FileOutputState& state) {
    // The null close and drop callbacks leave the FILE open for its owner.
    fz_output* output = fz_new_output(ctx, kOutputBufferSize, &state, WriteToFile, nullptr, nullptr);
    output->tell = TellInFile;
    return output;
}

} // namespace kpdfr
