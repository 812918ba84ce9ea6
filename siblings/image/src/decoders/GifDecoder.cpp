/*
 * Decodes a GIF into one bitmap per frame, going through the bytes twice with giflib. The first
 * pass, countFrames, walks the records without decompressing pixels, because the sink must know
 * the number of frames before the first image and a file may end early. The second pass opens the
 * bytes afresh, and FrameDecoder paints frame after frame onto a shared Canvas and delivers a
 * snapshot after each. A frame therefore depends on those before it and on their disposal modes,
 * so frames must be decoded in order.
 */
#include "core/Diagnostics.h"
#include "core/Error.h"
#include "core/ImageLimits.h"
#include "decoders/Decoders.h"
#include "decoders/ImageSink.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kimg {
namespace {

// Counting stops here and decoding follows the count, so later frames are left out without being
// reported as a cut file.
constexpr int kMaxFrames = 10000;

// The read position of one giflib handle. giflib keeps a pointer to it, so it must outlive the
// handle.
struct GifInput {
    ByteSpan bytes;
    size_t position = 0;
};

// The read callback for giflib. Near the end it returns fewer bytes than asked for, which giflib
// takes as a read failure; a negative count reads nothing. position never passes the size, so the
// subtraction cannot wrap.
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
        // giflib wants somewhere to put a closing error; it is dropped, as a deleter has no way to
        // report it.
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

GifHandle openGif(GifInput& input) {
    int error = 0;
    GifHandle gif(DGifOpen(&input, readInput, &error));
    if (!gif)
        fail(Status::corrupt, GifErrorString(error));
    return gif;
}

// giflib's words for the last failure on the file.
[[noreturn]] void failWith(GifFileType* gif) {
    const char* text = GifErrorString(gif->Error);
    fail(Status::corrupt, text ? text : "");
}

// Steps over a frame's compressed data block by block until giflib returns a null block, the end
// marker. Nothing is decompressed, so success means that the blocks are all there, not that their
// codes are valid.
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
        // block[0] is the length of the block and the payload follows it, hence block + 1. Blocks
        // of other extensions are read and ignored.
        if (code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4)
            DGifExtensionToGCB(block[0], block + 1, &control);
        if (DGifGetExtensionNext(gif, &block) != GIF_OK)
            return false;
    }
    return true;
}

// A zeroed block alone would make colour index 0 transparent, so the "none" value has to be set
// explicitly.
GraphicsControlBlock noControl() {
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    return control;
}

// partFrame is set together with cutShort, never alone. A file that ends between records, or
// inside a frame's header, sets cutShort but not partFrame.
struct FrameCount {
    int complete = 0;
    bool cutShort = false;  // the file ends before its trailer
    bool partFrame = false; // ... inside the data of a frame whose header is there
};

// The frames whose data is complete; a truncated last frame is left out.
FrameCount countFrames(ByteSpan bytes) {
    GifInput input{bytes, 0};
    GifHandle gif = openGif(input);
    GraphicsControlBlock control = noControl();
    FrameCount count;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    while (count.complete < kMaxFrames) {
        // A missing trailer shows up here as a failed read. It ends the count without an error, so
        // the frames already counted can still be decoded.
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK) {
            count.cutShort = true;
            break;
        }
        if (type == TERMINATE_RECORD_TYPE)
            break;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.get()) != GIF_OK) {
                count.cutShort = true;
                break;
            }
            if (!skipCodeBlocks(gif.get())) {
                count.cutShort = count.partFrame = true;
                break;
            }
            // Reached when both the descriptor and the data blocks were read to their end.
            ++count.complete;
        } else if (type == EXTENSION_RECORD_TYPE && !readExtension(gif.get(), control)) {
            count.cutShort = true;
            break;
        }
    }
    return count;
}

// The logical screen as blue, green, red rows; what is not painted is white paper.
class Canvas {
public:
    Canvas(int width, int height)
        : width_(width), height_(height), pixels_(size_t(width) * size_t(height) * 3, 255) {}

    // Resets a frame's area to white, clipped to the screen since a frame may overhang it.
    void fill(const GifImageDesc& area) {
        for (int y = std::max(0, area.Top); y < std::min(height_, area.Top + area.Height); ++y)
            for (int x = std::max(0, area.Left); x < std::min(width_, area.Left + area.Width); ++x)
                std::memset(at(x, y), 255, 3);
    }
    // Paints one frame row; `indices` points at its area.Width entries. Parts off the screen are
    // clipped. A `transparent` of NO_TRANSPARENT_COLOR is negative and so matches no index.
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
                // An index beyond the colour table is painted black, which avoids reading past the
                // table.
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
    // Does no range check; callers clip x and y first.
    uint8_t* at(int x, int y) { return &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 3]; }
    int width_, height_;
    std::vector<uint8_t> pixels_;
};

// A frame's colour indices, and which of its rows the data holds: all of them, but for a frame cut
// short (partial) those before the first row that fails. giflib reads the data in blocks of up to 255
// bytes: the rows of a block that is cut are lost with it.
struct FrameIndices {
    std::vector<uint8_t> indices;
    std::vector<bool> rowRead;
};

FrameIndices readFrameIndices(GifFileType* gif, const GifImageDesc& area, bool partial) {
    FrameIndices frame;
    frame.indices.assign(size_t(area.Width) * size_t(area.Height), 0);
    frame.rowRead.assign(size_t(area.Height), false);
    // Interlaced rows arrive in four passes. For a height of 10 the order is 0, 8, then 4, then 2,
    // 6, then 1, 3, 5, 7, 9. Each is stored at its final place, so later code need not know about
    // interlacing.
    static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    const int passes = area.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = area.Interlace ? kStart[pass] : 0; y < area.Height;
             y += area.Interlace ? kStep[pass] : 1) {
            if (DGifGetLine(gif, &frame.indices[size_t(y) * size_t(area.Width)], area.Width) != GIF_OK) {
                // For a partial frame a failed row is the expected end, and what was read so far
                // is returned. For a frame counted as complete it is an error.
                if (!partial)
                    failWith(gif);
                return frame;
            }
            frame.rowRead[size_t(y)] = true;
        }
    return frame;
}

// A lone frame that covers the screen without transparency keeps its palette.
Bitmap paletteBitmap(const std::vector<uint8_t>& indices, const GifImageDesc& area,
                     const ColorMapObject& map) {
    const int entries = std::min(map.ColorCount, 256);
    // Tables of up to 16 colours are packed two pixels to a byte, with the even pixel in the high
    // half.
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

// Carries the state between frames: the canvas, the last frame's area and disposal mode, and a
// saved canvas for DISPOSE_PREVIOUS. It borrows the giflib handle, which must stay open during
// run.
class FrameDecoder {
public:
    // partLast: the last frame is cut short and shows the rows it has.
    FrameDecoder(GifFileType* gif, int frames, bool partLast)
        : gif_(gif), frames_(frames), partLast_(partLast), canvas_(gif->SWidth, gif->SHeight) {}

    void run(ImageSink& sink) {
        GraphicsControlBlock control = noControl();
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        int delivered = 0;
        while (delivered < frames_ && sink.wantsMore()) {
            if (DGifGetRecordType(gif_, &type) != GIF_OK)
                failWith(gif_);
            // The first pass found more frames than have been delivered, so a trailer here
            // contradicts it.
            require(type != TERMINATE_RECORD_TYPE, Status::corrupt);
            if (type == EXTENSION_RECORD_TYPE) {
                if (!readExtension(gif_, control))
                    failWith(gif_);
            } else if (type == IMAGE_DESC_RECORD_TYPE) {
                if (DGifGetImageDesc(gif_) != GIF_OK)
                    failWith(gif_);
                sink.image(decodeFrame(control, partLast_ && delivered + 1 == frames_));
                // A graphic control block applies to one frame; without this reset its
                // transparency and disposal would carry over to the next.
                control = noControl();
                ++delivered;
            }
        }
    }

private:
    Bitmap decodeFrame(const GraphicsControlBlock& control, bool partial) {
        // Copied because giflib overwrites gif_->Image at the next descriptor, while the area is
        // still needed then for disposal.
        const GifImageDesc area = gif_->Image;
        // A frame has its own size, apart from the screen's, and the index buffer is allocated
        // from it.
        checkImageSize(area.Width, area.Height);
        // A frame's own colour table takes precedence over the file's shared one.
        const ColorMapObject* map = area.ColorMap ? area.ColorMap : gif_->SColorMap;
        require(map != nullptr && map->Colors != nullptr, Status::corrupt, "a frame has no colour table");
        const FrameIndices frame = readFrameIndices(gif_, area, partial);
        const std::vector<uint8_t>& indices = frame.indices;
        const bool coversScreen =
            area.Left == 0 && area.Top == 0 && area.Width == gif_->SWidth && area.Height == gif_->SHeight;
        // A partial frame is excluded because its missing rows must show white, which a palette
        // may not contain.
        if (frames_ == 1 && coversScreen && control.TransparentColor == NO_TRANSPARENT_COLOR && !partial)
            return paletteBitmap(indices, area, *map);
        // Disposal of the previous frame is put off until now, so that its snapshot still showed
        // it. The background is taken as white paper.
        if (previousDisposal_ == DISPOSE_BACKGROUND)
            canvas_.fill(previousArea_);
        else if (previousDisposal_ == DISPOSE_PREVIOUS && saved_)
            canvas_ = *saved_;
        // The copy must be made after the previous frame's disposal and before this frame is
        // painted, or the wrong picture would come back later.
        if (control.DisposalMode == DISPOSE_PREVIOUS)
            saved_ = std::make_unique<Canvas>(canvas_);
        // Rows that were not read are skipped and keep what the canvas already shows there.
        for (int y = 0; y < area.Height; ++y)
            if (frame.rowRead[size_t(y)])
                canvas_.paintRow(area, y, &indices[size_t(y) * size_t(area.Width)], *map,
                                 control.TransparentColor);
        previousDisposal_ = control.DisposalMode;
        previousArea_ = area;
        return canvas_.snapshot();
    }

    GifFileType* gif_;
    int frames_;
    bool partLast_;
    Canvas canvas_;
    std::unique_ptr<Canvas> saved_;
    int previousDisposal_ = DISPOSAL_UNSPECIFIED;
    GifImageDesc previousArea_{};
};

} // namespace

void decodeGif(ByteSpan bytes, ImageSink& sink) {
    const FrameCount count = countFrames(bytes);
    // A file cut short inside its only frame shows the rows it has; later frames cut short are dropped.
    const bool partFirst = count.complete == 0 && count.partFrame;
    const int frames = partFirst ? 1 : count.complete;
    require(frames >= 1, Status::corrupt, "no frame");
    if (count.cutShort)
        noteRepair(partFirst ? "GIF: the file ends inside its first frame: the rows it has are shown"
                             : "GIF: the file is cut short: its " + std::to_string(frames) +
                                   " complete frames are kept");
    // The first pass used up its own input, so decoding starts again from byte 0 with a new
    // handle.
    GifInput input{bytes, 0};
    GifHandle gif = openGif(input);
    // Must come before FrameDecoder is built, as its canvas takes width * height * 3 bytes.
    checkImageSize(gif->SWidth, gif->SHeight);
    sink.imageCount(frames);
    FrameDecoder(gif.get(), frames, partFirst).run(sink);
}

} // namespace kimg
