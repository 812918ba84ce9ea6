#include "core/Error.h"
#include "core/ImageLimits.h"
#include "decoders/Decoders.h"
#include "decoders/ImageSink.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <vector>

namespace kimg {
namespace {

constexpr int kMaxFrames = 10000;

struct GifInput {
    ByteSpan bytes;
    size_t position = 0;
};

int readInput(GifFileType* gif, GifByteType* buffer, int count) {
    auto& input = *static_cast<GifInput*>(gif->UserData);
    const size_t left = input.bytes.size - input.position;
    const size_t n = count < 0 ? 0 : std::min(size_t(count), left);
    std::memcpy(buffer, input.bytes.data + input.position, n);
    input.position += n;
    return int(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

GifHandle openGif(GifInput& input) {
    int error = 0;
    GifHandle gif(DGifOpen(&input, readInput, &error));
    require(gif != nullptr, Status::corrupt);
    return gif;
}

bool skipCodeBlocks(GifFileType* gif) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) != GIF_OK)
        return false;
    while (block != nullptr)
        if (DGifGetCodeNext(gif, &block) != GIF_OK)
            return false;
    return true;
}

// Extension blocks; the graphic control block of the next frame is kept.
bool readExtension(GifFileType* gif, GraphicsControlBlock& control) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK)
        return false;
    while (block != nullptr) {
        if (code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4)
            DGifExtensionToGCB(block[0], block + 1, &control);
        if (DGifGetExtensionNext(gif, &block) != GIF_OK)
            return false;
    }
    return true;
}

GraphicsControlBlock noControl() {
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    return control;
}

// The frames whose data is complete; a truncated last frame is left out.
int countFrames(ByteSpan bytes) {
    GifInput input{bytes, 0};
    GifHandle gif = openGif(input);
    GraphicsControlBlock control = noControl();
    int frames = 0;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    while (frames < kMaxFrames && DGifGetRecordType(gif.get(), &type) == GIF_OK &&
           type != TERMINATE_RECORD_TYPE) {
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.get()) != GIF_OK || !skipCodeBlocks(gif.get()))
                break;
            ++frames;
        } else if (type == EXTENSION_RECORD_TYPE && !readExtension(gif.get(), control)) {
            break;
        }
    }
    return frames;
}

// The logical screen as blue, green, red rows; what is not painted is white paper.
class Canvas {
public:
    Canvas(int width, int height)
        : width_(width), height_(height), pixels_(size_t(width) * size_t(height) * 3, 255) {}

    void fill(const GifImageDesc& area) {
        for (int y = std::max(0, area.Top); y < std::min(height_, area.Top + area.Height); ++y)
            for (int x = std::max(0, area.Left); x < std::min(width_, area.Left + area.Width); ++x)
                std::memset(at(x, y), 255, 3);
    }
    void paintRow(const GifImageDesc& area, int row, const uint8_t* indices, const ColorMapObject& map,
                  int transparent) {
        const int y = area.Top + row;
        if (y < 0 || y >= height_)
            return;
        for (int i = 0; i < area.Width; ++i) {
            const int x = area.Left + i;
            if (x < 0 || x >= width_ || indices[i] == transparent)
                continue;
            uint8_t* p = at(x, y);
            if (indices[i] < map.ColorCount) {
                const GifColorType& c = map.Colors[indices[i]];
                p[0] = c.Blue;
                p[1] = c.Green;
                p[2] = c.Red;
            } else {
                p[0] = p[1] = p[2] = 0;
            }
        }
    }
    Bitmap snapshot() const {
        Bitmap bitmap = Bitmap::rgb(width_, height_);
        for (int y = 0; y < height_; ++y)
            std::memcpy(bitmap.row(y), &pixels_[size_t(y) * size_t(width_) * 3], size_t(width_) * 3);
        return bitmap;
    }

private:
    uint8_t* at(int x, int y) { return &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 3]; }
    int width_, height_;
    std::vector<uint8_t> pixels_;
};

std::vector<uint8_t> readFrameIndices(GifFileType* gif, const GifImageDesc& area) {
    std::vector<uint8_t> indices(size_t(area.Width) * size_t(area.Height));
    static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    auto readRow = [&](int y) {
        require(DGifGetLine(gif, &indices[size_t(y) * size_t(area.Width)], area.Width) == GIF_OK,
                Status::corrupt);
    };
    if (area.Interlace) {
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < area.Height; y += kStep[pass])
                readRow(y);
    } else {
        for (int y = 0; y < area.Height; ++y)
            readRow(y);
    }
    return indices;
}

// A lone frame that covers the screen without transparency keeps its palette.
Bitmap paletteBitmap(const std::vector<uint8_t>& indices, const GifImageDesc& area,
                     const ColorMapObject& map) {
    const int entries = std::min(map.ColorCount, 256);
    const int bits = entries <= 16 ? 4 : 8;
    Bitmap bitmap(area.Width, area.Height, bits, entries);
    for (int i = 0; i < entries; ++i)
        bitmap.setPaletteEntry(i, {map.Colors[i].Red, map.Colors[i].Green, map.Colors[i].Blue});
    for (int y = 0; y < area.Height; ++y) {
        uint8_t* row = bitmap.row(y);
        for (int x = 0; x < area.Width; ++x) {
            const uint8_t index = indices[size_t(y) * size_t(area.Width) + size_t(x)];
            if (bits == 8)
                row[x] = index;
            else
                row[x >> 1] |= (x & 1) ? uint8_t(index & 15) : uint8_t(index << 4);
        }
    }
    return bitmap;
}

class FrameDecoder {
public:
    FrameDecoder(GifFileType* gif, int frames)
        : gif_(gif), frames_(frames), canvas_(gif->SWidth, gif->SHeight) {}

    void run(ImageSink& sink) {
        GraphicsControlBlock control = noControl();
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        int delivered = 0;
        while (delivered < frames_ && sink.wantsMore()) {
            require(DGifGetRecordType(gif_, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE,
                    Status::corrupt);
            if (type == EXTENSION_RECORD_TYPE) {
                require(readExtension(gif_, control), Status::corrupt);
            } else if (type == IMAGE_DESC_RECORD_TYPE) {
                require(DGifGetImageDesc(gif_) == GIF_OK, Status::corrupt);
                sink.image(decodeFrame(control));
                control = noControl();
                ++delivered;
            }
        }
    }

private:
    Bitmap decodeFrame(const GraphicsControlBlock& control) {
        const GifImageDesc area = gif_->Image;
        checkImageSize(area.Width, area.Height);
        const ColorMapObject* map = area.ColorMap ? area.ColorMap : gif_->SColorMap;
        require(map != nullptr && map->Colors != nullptr, Status::corrupt);
        const std::vector<uint8_t> indices = readFrameIndices(gif_, area);
        const bool coversScreen =
            area.Left == 0 && area.Top == 0 && area.Width == gif_->SWidth && area.Height == gif_->SHeight;
        if (frames_ == 1 && coversScreen && control.TransparentColor == NO_TRANSPARENT_COLOR)
            return paletteBitmap(indices, area, *map);
        if (previousDisposal_ == DISPOSE_BACKGROUND)
            canvas_.fill(previousArea_);
        else if (previousDisposal_ == DISPOSE_PREVIOUS && saved_)
            canvas_ = *saved_;
        if (control.DisposalMode == DISPOSE_PREVIOUS)
            saved_ = std::make_unique<Canvas>(canvas_);
        for (int y = 0; y < area.Height; ++y)
            canvas_.paintRow(area, y, &indices[size_t(y) * size_t(area.Width)], *map,
                             control.TransparentColor);
        previousDisposal_ = control.DisposalMode;
        previousArea_ = area;
        return canvas_.snapshot();
    }

    GifFileType* gif_;
    int frames_;
    Canvas canvas_;
    std::unique_ptr<Canvas> saved_;
    int previousDisposal_ = DISPOSAL_UNSPECIFIED;
    GifImageDesc previousArea_{};
};

} // namespace

void decodeGif(ByteSpan bytes, ImageSink& sink) {
    const int frames = countFrames(bytes);
    require(frames >= 1, Status::corrupt);
    GifInput input{bytes, 0};
    GifHandle gif = openGif(input);
    checkImageSize(gif->SWidth, gif->SHeight);
    sink.imageCount(frames);
    FrameDecoder(gif.get(), frames).run(sink);
}

} // namespace kimg
