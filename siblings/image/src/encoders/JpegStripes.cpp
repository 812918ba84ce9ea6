#include "encoders/JpegStripes.h"

#include "core/Error.h"
#include "core/ParallelWork.h"
#include "core/ThreadBudget.h"
#include "core/TurboHandle.h"

#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace kimg {
namespace {

// About 256 rows: a stripe of an A4 page at 300 dpi is 0.6 M pixels, a few milliseconds of coding, so
// that thread start-up is negligible and a page still splits into a dozen stripes.
constexpr int kStripeTargetRows = 256;
// A page codes 3x faster on four threads for a quarter more CPU time (measured on A4 pages at 300 dpi);
// eight are faster still but cost more CPU again and leave the host fewer cores.
constexpr unsigned kMaxThreads = 4;

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfFrame = 0xC0;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kFirstRestart = 0xD0;
constexpr uint8_t kEndOfImage = 0xD9;

struct TurboBufferFree {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};
using TurboBuffer = std::unique_ptr<unsigned char, TurboBufferFree>;

struct CodedStripe {
    TurboBuffer bytes;
    unsigned long size = 0;
    bool coded = false; // stays false when no thread could get a compressor
    bool failed = false;
};

void compressStripe(void* handle, const JpegRows& rows, int firstRow, int rowCount, int subsampling,
                    int quality, CodedStripe& out) {
    const bool bottomUp = rows.rowStep < 0;
    const int firstInMemory = bottomUp ? firstRow + rowCount - 1 : firstRow;
    const uint8_t* start = rows.top + ptrdiff_t(firstInMemory) * rows.rowStep;
    const int pitch = int(bottomUp ? -rows.rowStep : rows.rowStep);
    unsigned char* bytes = nullptr;
    const int result = tjCompress2(handle, start, rows.width, pitch, rowCount, rows.pixelFormat, &bytes,
                                   &out.size, subsampling, quality, bottomUp ? TJFLAG_BOTTOMUP : 0);
    out.bytes.reset(bytes);
    out.coded = true;
    out.failed = result != 0 || bytes == nullptr;
}

// The parts of one stripe's JPEG: headers up to the start-of-scan segment, that segment, and the coded
// data up to the end-of-image marker.
struct StripeParts {
    size_t scanStart = 0;
    size_t dataStart = 0;
    size_t dataEnd = 0;
    size_t frameStart = 0;
};

StripeParts partsOf(const CodedStripe& stripe) {
    const uint8_t* bytes = stripe.bytes.get();
    const size_t size = stripe.size;
    StripeParts parts;
    size_t at = 2;
    while (true) {
        require(at + 4 <= size && bytes[at] == kMarker, Status::codec);
        const uint8_t marker = bytes[at + 1];
        const size_t length = size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        require(length >= 2 && at + 2 + length <= size, Status::codec);
        if (marker == kStartOfFrame)
            parts.frameStart = at;
        if (marker == kStartOfScan) {
            parts.scanStart = at;
            parts.dataStart = at + 2 + length;
            break;
        }
        at += 2 + length;
    }
    require(parts.frameStart != 0 && size >= parts.dataStart + 2 && bytes[size - 2] == kMarker &&
                bytes[size - 1] == kEndOfImage,
            Status::codec);
    parts.dataEnd = size - 2;
    return parts;
}

void append(std::vector<uint8_t>& out, const uint8_t* first, size_t count) {
    out.insert(out.end(), first, first + count);
}

// The stripes' headers are alike but for the height in the frame header: the first stripe's headers with
// the picture's height and a restart interval, then every stripe's data, restart markers between.
std::vector<uint8_t> joinStripes(const std::vector<CodedStripe>& stripes, int height, int restartInterval) {
    std::vector<StripeParts> parts;
    parts.reserve(stripes.size());
    size_t total = 0;
    for (const CodedStripe& stripe : stripes) {
        parts.push_back(partsOf(stripe));
        total += parts.back().dataEnd - parts.back().dataStart + 2;
    }
    const uint8_t* first = stripes.front().bytes.get();
    const StripeParts& head = parts.front();
    std::vector<uint8_t> out;
    out.reserve(head.dataStart + 6 + total);
    append(out, first, head.scanStart);
    out[head.frameStart + 5] = uint8_t(height >> 8);
    out[head.frameStart + 6] = uint8_t(height);
    const uint8_t restart[] = {kMarker, 0xDD, 0, 4, uint8_t(restartInterval >> 8), uint8_t(restartInterval)};
    append(out, restart, sizeof restart);
    append(out, first + head.scanStart, head.dataStart - head.scanStart);
    for (size_t i = 0; i < stripes.size(); ++i) {
        append(out, stripes[i].bytes.get() + parts[i].dataStart, parts[i].dataEnd - parts[i].dataStart);
        const uint8_t marker[] = {kMarker,
                                  i + 1 < stripes.size() ? uint8_t(kFirstRestart + i % 8) : kEndOfImage};
        append(out, marker, sizeof marker);
    }
    return out;
}

// Rows of picture in one stripe: whole MCU rows, with a restart interval (in MCUs) within 16 bits.
int stripeRowsFor(int width, int subsampling) {
    const int mcuWidth = tjMCUWidth[subsampling], mcuHeight = tjMCUHeight[subsampling];
    const int mcusPerRow = (width + mcuWidth - 1) / mcuWidth;
    const int mcuRows = std::max(1, std::min(kStripeTargetRows / mcuHeight, 65535 / mcusPerRow));
    return mcuRows * mcuHeight;
}

unsigned threadsFor(size_t stripes, unsigned budget) {
    return unsigned(std::min<size_t>({stripes, budget, kMaxThreads}));
}

std::vector<uint8_t> compressInOnePiece(const JpegRows& rows, int subsampling, int quality) {
    TurboHandle handle(tjInitCompress());
    require(handle != nullptr, Status::noMemory);
    CodedStripe whole;
    compressStripe(handle.get(), rows, 0, rows.height, subsampling, quality, whole);
    require(!whole.failed, Status::codec);
    return std::vector<uint8_t>(whole.bytes.get(), whole.bytes.get() + whole.size);
}

} // namespace

std::vector<uint8_t> compressInStripes(const JpegRows& rows, int subsampling, int quality) {
    require(subsampling >= 0 && subsampling < TJ_NUMSAMP && rows.width > 0 && rows.height > 0,
            Status::argument);
    const int stripeRows = stripeRowsFor(rows.width, subsampling);
    const size_t stripeCount = size_t((rows.height + stripeRows - 1) / stripeRows);
    const unsigned threads = threadsFor(stripeCount, threadBudget());
    if (threads == 1)
        return compressInOnePiece(rows, subsampling, quality);
    std::vector<CodedStripe> stripes(stripeCount);
    std::atomic<size_t> next{0};
    auto codeStripes = [&] {
        TurboHandle handle(tjInitCompress());
        if (!handle)
            return;
        for (size_t i = next++; i < stripeCount; i = next++) {
            const int firstRow = int(i) * stripeRows;
            compressStripe(handle.get(), rows, firstRow, std::min(stripeRows, rows.height - firstRow),
                           subsampling, quality, stripes[i]);
        }
    };
    runOnThreads(threads, codeStripes);
    for (const CodedStripe& stripe : stripes) {
        require(stripe.coded, Status::noMemory);
        require(!stripe.failed, Status::codec);
    }
    const int mcusPerRow = (rows.width + tjMCUWidth[subsampling] - 1) / tjMCUWidth[subsampling];
    return joinStripes(stripes, rows.height, mcusPerRow * (stripeRows / tjMCUHeight[subsampling]));
}

} // namespace kimg
