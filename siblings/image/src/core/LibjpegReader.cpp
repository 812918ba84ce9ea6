#include "core/LibjpegReader.h"

#include "core/Error.h"
#include "core/ImageLimits.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace kimg {
namespace {

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the function
// that made the libjpeg call. Those functions keep nothing with a destructor after their setjmp.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool warned;
};

void onError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void onMessage(j_common_ptr info, int level) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    if (level < 0 && !manager->warned) { // a warning: the data is damaged but decoding goes on
        (*info->err->format_message)(info, manager->message);
        manager->warned = true;
    }
}

class Decompressor {
public:
    Decompressor() {
        info_.err = jpeg_std_error(&error_.base);
        error_.base.error_exit = onError;
        error_.base.emit_message = onMessage;
        error_.message[0] = '\0';
        error_.warned = false;
    }
    ~Decompressor() {
        if (created_)
            jpeg_destroy_decompress(&info_);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    // Reads the headers and starts decoding at 1 / denominator of the size; false with message() set
    // when libjpeg gives up.
    bool start(ByteSpan bytes, unsigned denominator) {
        if (setjmp(error_.jump))
            return false;
        jpeg_create_decompress(&info_);
        created_ = true;
        jpeg_mem_src(&info_, bytes.data, static_cast<unsigned long>(bytes.size));
        jpeg_read_header(&info_, TRUE);
        info_.scale_num = 1;
        info_.scale_denom = denominator;
        const int components = info_.num_components;
        info_.out_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
        jpeg_start_decompress(&info_);
        return true;
    }

    // Decodes every row into rows (stride bytes each; null reads and drops them); false when libjpeg
    // gives up.
    bool readRows(uint8_t* rows, size_t stride, uint8_t* scratch) {
        if (setjmp(error_.jump))
            return false;
        while (info_.output_scanline < info_.output_height) {
            JSAMPROW row = rows ? rows + size_t(info_.output_scanline) * stride : scratch;
            jpeg_read_scanlines(&info_, &row, 1);
        }
        jpeg_finish_decompress(&info_);
        return true;
    }

    const jpeg_decompress_struct& info() const { return info_; }
    const char* message() const { return error_.message; }
    bool warned() const { return error_.warned; }

private:
    jpeg_decompress_struct info_{};
    ErrorManager error_{};
    bool created_ = false;
};

} // namespace

LibjpegPicture decodeWithLibjpeg(ByteSpan bytes) {
    Decompressor decompressor;
    if (!decompressor.start(bytes, 1))
        fail(Status::corrupt, decompressor.message());
    const jpeg_decompress_struct& info = decompressor.info();
    checkImageSize(info.output_width, info.output_height);
    LibjpegPicture picture;
    picture.width = int(info.output_width);
    picture.height = int(info.output_height);
    picture.components = info.output_components;
    const size_t stride = size_t(picture.width) * size_t(picture.components);
    picture.pixels.assign(stride * size_t(picture.height), 0);
    if (!decompressor.readRows(picture.pixels.data(), stride, nullptr))
        fail(Status::corrupt, decompressor.message());
    if (decompressor.warned())
        picture.warning = decompressor.message();
    return picture;
}

std::string libjpegComplaint(ByteSpan bytes) {
    Decompressor decompressor;
    if (!decompressor.start(bytes, 8))
        return decompressor.message();
    const jpeg_decompress_struct& info = decompressor.info();
    std::vector<uint8_t> row(size_t(info.output_width) * size_t(info.output_components) + 1);
    if (!decompressor.readRows(nullptr, 0, row.data()))
        return decompressor.message();
    return decompressor.warned() ? decompressor.message() : std::string();
}

} // namespace kimg
