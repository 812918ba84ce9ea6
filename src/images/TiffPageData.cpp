/*
 * Fetches the data of a TIFF page in the form the image stream will hold. A page marked for
 * copying yields its first strip still compressed; the rest are decoded, through libtiff's RGBA
 * conversion or strip by strip, and then trimmed of extra samples and given unsigned Lab values
 * where needed. The page information is updated along the way, so what describes the data must be
 * written afterwards. Sizes are checked before memory is taken for them.
 */
#include "images/TiffPageData.h"

#include "base/TraceLog.h"

#include <new>

namespace kestrel {

namespace {

using Info = TIFFPageInformation;

// Decoded pages beyond these sizes are refused: a few bytes of compressed data can claim gigabytes. The
// image library's own TIFFs are single strips that are copied, never decoded, so only foreign TIFFs meet
// these limits.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
// 256 MiB, which is 2^26 pixels at the four bytes each that the RGBA path needs.
constexpr uint64_t kMaxDecodedBytes = uint64_t(1) << 28;

// Callers bound size first, by the input's length or kMaxDecodedBytes, so the cast to size_t loses
// nothing.
bool Allocate(std::vector<uint8_t>& buffer, uint64_t size, const char* what) {
    try {
        buffer.resize(static_cast<size_t>(size));
        return true;
    } catch (const std::bad_alloc&) {
        TRACE_LOG("Can't allocate %llu bytes of memory for %s, %s ", static_cast<unsigned long long>(size),
                  what, "");
        return false;
    }
}

// libtiff reads old-style LZW (before TIFF 6) with its own bit order; PDF's LZWDecode cannot.
bool IsOldStyleLzw(const std::vector<uint8_t>& raw) {
    // LZW data opens with the 9-bit clear code 256. Packed from the high bit it starts with the
    // byte 0x80; packed from the low bit it starts with 0x00 and then a byte whose lowest bit is
    // set.
    return raw.size() >= 2 && raw[0] == 0 && (raw[1] & 0x1);
}

std::optional<std::vector<uint8_t>> ReadRawStrip(TIFF* tiff, Info& info, size_t inputSize) {
    const uint64_t size = TIFFGetStrileByteCount(tiff, 0);
    std::vector<uint8_t> raw;
    // The byte count comes from the file, and a strip larger than the whole input cannot be real.
    if (size == 0 || size > inputSize || !Allocate(raw, size, "the raw strip"))
        return std::nullopt;
    const tmsize_t read = TIFFReadRawStrip(tiff, 0, raw.data(), static_cast<tmsize_t>(size));
    if (read < 0 || static_cast<uint64_t>(read) != size) {
        TRACE_LOG("Error on reading strip %u of %s ", 0u, "");
        return std::nullopt;
    }
    // Raw strips come as stored, while PDF's filters read from the high bit down. This also has to
    // precede the old-style LZW test, which looks at bit positions.
    if (info.fillOrder == FILLORDER_LSB2MSB)
        TIFFReverseBits(raw.data(), static_cast<tmsize_t>(raw.size()));
    return raw;
}

// Moves the kept samples forward in place, one byte per sample. Going from 4 samples to 3, pixel 1
// moves from bytes 4-6 to 3-5, so nothing unread is overwritten.
void DropExtraSamples(std::vector<uint8_t>& rows, const Info& info) {
    const size_t kept = info.outputSamples, total = info.samplesPerPixel;
    const size_t pixels = rows.size() / total;
    for (size_t i = 0; i < pixels; ++i)
        for (size_t s = 0; s < kept; ++s)
            rows[i * kept + s] = rows[i * total + s];
    rows.resize(pixels * kept);
}

std::optional<std::vector<uint8_t>> ReadRgbaRows(TIFF* tiff, const Info& info) {
    // The caller has already capped the pixels at 2^28, so the product cannot overflow.
    if (uint64_t(info.width) * info.length * 4 > kMaxDecodedBytes) {
        TRACE_LOG("TIFFImageHandler::ConvertTiff2PDF, No support for %s with more than 2^26 YCbCr pixels",
                  "");
        return std::nullopt;
    }
    std::vector<uint32_t> raster;
    try {
        raster.resize(size_t(info.width) * info.length);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    if (!TIFFReadRGBAImageOriented(tiff, info.width, info.length, raster.data(), ORIENTATION_TOPLEFT, 0)) {
        TRACE_LOG("Can't use TIFFReadRGBAImageOriented to extract RGB image from %s", "");
        return std::nullopt;
    }
    std::vector<uint8_t> rows;
    if (!Allocate(rows, uint64_t(raster.size()) * 3, "t2p_readwrite_pdf_image"))
        return std::nullopt;
    // A raster element packs four 8-bit samples; the alpha is dropped, leaving three bytes per
    // pixel.
    for (size_t i = 0; i < raster.size(); ++i) {
        rows[i * 3] = static_cast<uint8_t>(TIFFGetR(raster[i]));
        rows[i * 3 + 1] = static_cast<uint8_t>(TIFFGetG(raster[i]));
        rows[i * 3 + 2] = static_cast<uint8_t>(TIFFGetB(raster[i]));
    }
    return rows;
}

std::optional<std::vector<uint8_t>> DecodeStrips(TIFF* tiff, const Info& info) {
    const uint64_t rowBytes = static_cast<uint64_t>(TIFFScanlineSize64(tiff));
    const uint64_t total = rowBytes * info.length;
    std::vector<uint8_t> rows;
    if (rowBytes == 0 || total > kMaxDecodedBytes || !Allocate(rows, total, "t2p_readwrite_pdf_image"))
        return std::nullopt;
    uint64_t filled = 0;
    const uint32_t strips = TIFFNumberOfStrips(tiff);
    // Strips are appended one after another, with the room left as the limit for the next. With
    // 100 rows in strips of 40, the last one fills 20.
    for (uint32_t strip = 0; strip < strips && filled < total; ++strip) {
        const tmsize_t read =
            TIFFReadEncodedStrip(tiff, strip, rows.data() + filled, static_cast<tmsize_t>(total - filled));
        if (read < 0) {
            TRACE_LOG("Error on decoding strip %u of %s ", strip, "");
            return std::nullopt;
        }
        filled += static_cast<uint64_t>(read);
    }
    // Strips that run out before the declared rows are filled count as an error, so no blank rows
    // are passed off as image.
    if (filled < total) {
        TRACE_LOG("Error on decoding strip %u of %s ", strips, "");
        return std::nullopt;
    }
    return rows;
}

} // namespace

std::optional<std::vector<uint8_t>> ReadTiffPageData(TIFF* tiff, Info& info, size_t inputSize) {
    if (info.output == Info::Output::Copy) {
        auto raw = ReadRawStrip(tiff, info, inputSize);
        if (!raw)
            return std::nullopt;
        // Old-style LZW cannot be copied, so the page is switched to decoding and falls through.
        // Both fields change, since one picks how the stream is written and the other its Filter
        // entry.
        if (!(info.copiedFilter == Info::CopiedFilter::LZW && IsOldStyleLzw(*raw)))
            return raw;
        info.output = Info::Output::Flate;
        info.copiedFilter = Info::CopiedFilter::None;
    }
    // Copied strips have returned by now; the limit concerns decoded pages.
    if (uint64_t(info.width) * info.length > kMaxPixels) {
        TRACE_LOG("TIFFImageHandler::ConvertTiff2PDF, No support for %s with more than 2^28 pixels", "");
        return std::nullopt;
    }
    if (info.readAsRgba) {
        // The RGBA conversion yields 8-bit samples whatever the file had, and BitsPerComponent is
        // written from this field.
        info.bitsPerSample = 8;
        return ReadRgbaRows(tiff, info);
    }
    // DropExtraSamples moves whole bytes, so other depths are refused before the work of decoding.
    if (info.droppedSamples && info.bitsPerSample != 8) {
        TRACE_LOG("TIFFImageHandler::ConvertTiff2PDF, No support for %s with alpha of %u bits per sample", "",
                  static_cast<unsigned>(info.bitsPerSample));
        return std::nullopt;
    }
    auto rows = DecodeStrips(tiff, info);
    if (!rows)
        return std::nullopt;
    if (info.droppedSamples)
        DropExtraSamples(*rows, info);
    // Flipping the top bit adds 128 to a signed byte: -128 becomes 0, 0 becomes 128 and 127
    // becomes 255. L, the first of the three bytes, is unsigned already. This runs after extra
    // samples are dropped, as it steps by three.
    if (info.signedLab)
        for (size_t i = 0; i + 2 < rows->size(); i += 3) {
            (*rows)[i + 1] ^= 0x80;
            (*rows)[i + 2] ^= 0x80;
        }
    return rows;
}

} // namespace kestrel
