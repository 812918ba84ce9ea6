/*
 * Lets OpenJPEG read and write memory through callbacks that move a position over the caller's
 * bytes or a growing vector. The two make functions attach the caller's struct to a new stream as
 * user data, and OpenJPEG passes it back to each callback. They give no function to free it, so
 * the struct stays the caller's. The other two functions set up a codec: its messages and its
 * threads.
 */
#include "core/OpjStreams.h"

#include "core/Error.h"
#include "core/ThreadBudget.h"

#include <cstring>

namespace kimg {
namespace {

constexpr OPJ_SIZE_T kChunk = 1 << 16;

OPJ_SIZE_T readInput(void* buffer, OPJ_SIZE_T count, void* user) {
    auto& input = *static_cast<OpjInput*>(user);
    const size_t left = input.bytes.size - input.position;
    // OpenJPEG's sign for the end of the input is -1, not 0.
    if (left == 0)
        return OPJ_SIZE_T(-1);
    const size_t n = count < left ? count : left;
    std::memcpy(buffer, input.bytes.data + input.position, n);
    input.position += n;
    return n;
}

OPJ_OFF_T skipInput(OPJ_OFF_T count, void* user) {
    auto& input = *static_cast<OpjInput*>(user);
    // A negative count moves back. Going past the start fails and leaves the position alone: -12
    // at position 10 returns -1.
    if (count < 0) {
        if (size_t(-count) > input.position)
            return -1;
        input.position -= size_t(-count);
        return count;
    }
    // Forward, the skip stops at the end and reports the distance covered: 5 when 20 are asked for
    // and 5 are left.
    const size_t left = input.bytes.size - input.position;
    const size_t n = size_t(count) < left ? size_t(count) : left;
    input.position += n;
    return OPJ_OFF_T(n);
}

OPJ_BOOL seekInput(OPJ_OFF_T position, void* user) {
    auto& input = *static_cast<OpjInput*>(user);
    if (position < 0 || size_t(position) > input.bytes.size)
        return OPJ_FALSE;
    input.position = size_t(position);
    return OPJ_TRUE;
}

OPJ_SIZE_T writeOutput(void* buffer, OPJ_SIZE_T count, void* user) {
    auto& output = *static_cast<OpjOutput*>(user);
    try {
        // The vector grows only when the write passes its end, so 4 bytes written at position 0 of
        // 100 overwrite and leave the size at 100.
        if (output.bytes.size() < output.position + count)
            output.bytes.resize(output.position + count);
    } catch (...) {
        // An exception must not pass through OpenJPEG's C code, so lack of memory becomes a failed
        // write.
        return OPJ_SIZE_T(-1);
    }
    std::memcpy(output.bytes.data() + output.position, buffer, count);
    output.position += count;
    return count;
}

OPJ_OFF_T skipOutput(OPJ_OFF_T count, void* user) {
    auto& output = *static_cast<OpjOutput*>(user);
    if (count < 0 && size_t(-count) > output.position)
        return -1;
    // Only the position moves. If it lands past the end, the next write grows the vector and the
    // gap is filled with zeros.
    output.position = size_t(OPJ_OFF_T(output.position) + count);
    return count;
}

OPJ_BOOL seekOutput(OPJ_OFF_T position, void* user) {
    auto& output = *static_cast<OpjOutput*>(user);
    if (position < 0)
        return OPJ_FALSE;
    output.position = size_t(position);
    return OPJ_TRUE;
}

void ignoreMessage(const char*, void*) {}

} // namespace

OpjStream makeOpjInputStream(OpjInput& input) {
    OpjStream stream(opj_stream_create(kChunk, OPJ_TRUE));
    require(stream != nullptr, Status::noMemory);
    opj_stream_set_user_data(stream.get(), &input, nullptr);
    opj_stream_set_user_data_length(stream.get(), input.bytes.size);
    opj_stream_set_read_function(stream.get(), readInput);
    opj_stream_set_skip_function(stream.get(), skipInput);
    opj_stream_set_seek_function(stream.get(), seekInput);
    return stream;
}

OpjStream makeOpjOutputStream(OpjOutput& output) {
    OpjStream stream(opj_stream_create(kChunk, OPJ_FALSE));
    require(stream != nullptr, Status::noMemory);
    opj_stream_set_user_data(stream.get(), &output, nullptr);
    opj_stream_set_write_function(stream.get(), writeOutput);
    opj_stream_set_skip_function(stream.get(), skipOutput);
    opj_stream_set_seek_function(stream.get(), seekOutput);
    return stream;
}

void silenceOpjMessages(opj_codec_t* codec) {
    opj_set_info_handler(codec, ignoreMessage, nullptr);
    opj_set_warning_handler(codec, ignoreMessage, nullptr);
    opj_set_error_handler(codec, ignoreMessage, nullptr);
}

void useBudgetedOpjThreads(opj_codec_t* codec) {
    const unsigned budget = threadBudget();
    // Refused only by a library built without threads, which then works on the calling thread.
    opj_codec_set_threads(codec, int(budget > 1 ? budget : 0));
}

} // namespace kimg
