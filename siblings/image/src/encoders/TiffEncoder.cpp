/*
 * Writes a DIB as a TIFF of one page and one strip, built in memory by libtiff. planFor chooses
 * the sample layout, and both the tags from setFields and the samples from fillRow follow that
 * plan, so a change to one must be matched in the other. Deflate gathers the whole picture and
 * compresses it at once, while the other compressions pass through libtiff row by row. The tags
 * must be set before any samples are written, and the directory comes last.
 */
#include "core/DibView.h"
#include "core/Error.h"
#include "core/IccProfile.h"
#include "core/TiffMemory.h"
#include "encoders/Encoders.h"
#include "encoders/SampleDeflate.h"

#include <functional>

namespace kimg {
namespace {

enum class TiffLayout { bilevel, grey, palette, rgb };

// How a DIB is written: bilevel and grey DIBs as MinIsWhite/MinIsBlack samples, coloured tables as
// palette TIFFs, deep DIBs as RGB.
struct TiffPlan {
    TiffLayout layout;
    int bitsPerSample = 8;
    bool invertBits = false; // bilevel rows are flipped so that 0 is white
};

bool zeroIsLighter(const DibView& dib) {
    const Rgb zero = dib.colour(0), one = dib.colour(1);
    // Equal lumas count as lighter, so such a table causes no inversion.
    return lumaOf(zero.red, zero.green, zero.blue) >= lumaOf(one.red, one.green, one.blue);
}

TiffPlan planFor(const DibView& dib, TiffCompression compression) {
    if (compression == TiffCompression::group4) {
        // Group 4 codes bilevel rows only. Even a coloured two-entry table is accepted here and
        // reduced to its lighter and darker colour.
        require(dib.bitCount() == 1, Status::unsupported);
        return {TiffLayout::bilevel, 1, !zeroIsLighter(dib)};
    }
    if (dib.bitCount() > 8)
        return {TiffLayout::rgb, 8, false};
    // Coloured tables keep their indices and depth, two-colour ones included.
    if (!dib.hasGreyPalette())
        return {TiffLayout::palette, dib.bitCount(), false};
    if (dib.bitCount() == 1)
        return {TiffLayout::bilevel, 1, !zeroIsLighter(dib)};
    // Other grey tables are resolved to luma, so a 4-bit grey DIB is written with 8 bits per
    // sample.
    return {TiffLayout::grey, 8, false};
}

// Grey and RGB samples are written as differences to the sample on their left.
bool differencing(const TiffPlan& plan) {
    return plan.layout == TiffLayout::grey || plan.layout == TiffLayout::rgb;
}

uint16_t compressionTag(TiffCompression compression) {
    switch (compression) {
    case TiffCompression::group4:
        return COMPRESSION_CCITTFAX4;
    case TiffCompression::lzw:
        return COMPRESSION_LZW;
    default:
        return COMPRESSION_ADOBE_DEFLATE;
    }
}

void setColourMap(TIFF* tiff, const DibView& dib, int bits) {
    const size_t entries = size_t(1) << bits;
    std::vector<uint16_t> red(entries), green(entries), blue(entries);
    for (size_t i = 0; i < entries; ++i) {
        const Rgb c = dib.colour(int(i));
        // Multiplying by 257 spreads 8 bits over 16 exactly: 255 becomes 65535 and 128 becomes
        // 32896.
        red[i] = uint16_t(c.red * 257);
        green[i] = uint16_t(c.green * 257);
        blue[i] = uint16_t(c.blue * 257);
    }
    // libtiff takes the length of the three arrays from the bits per sample, so that tag must be
    // set already.
    TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
}

void setFields(TIFF* tiff, const DibView& dib, const TiffPlan& plan, TiffCompression compression) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(dib.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(dib.height()));
    // All rows go into one strip, which writeDeflatedStrip relies on when it writes strip 0 only.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(dib.height()));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(plan.bitsPerSample));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(plan.layout == TiffLayout::rgb ? 3 : 1));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compressionTag(compression));
    switch (plan.layout) {
    case TiffLayout::bilevel:
        // Either 0 is the lighter colour already or planFor asked for the flip, so a written 0 is
        // white in both cases.
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                     plan.invertBits || zeroIsLighter(dib) ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
        break;
    case TiffLayout::grey:
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        break;
    case TiffLayout::palette:
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        setColourMap(tiff, dib, plan.bitsPerSample);
        break;
    case TiffLayout::rgb:
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        break;
    }
    // The predictor tag belongs to the codec, so it can be set only after the compression tag.
    // Group 4 has no predictor.
    if (compression != TiffCompression::group4 && differencing(plan))
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // The ICC profile, when it describes the samples written: grey ones, or RGB (palette entries too).
    const int components = plan.layout == TiffLayout::grey ? 1 : plan.layout == TiffLayout::bilevel ? 0 : 3;
    if (components && iccComponents(dib.profile()) == components)
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(dib.profile().size), dib.profile().data);
    // An unknown density leaves the tags out. Otherwise 11811 per metre is written as 118.11 per
    // centimetre.
    if (dib.xPerMetre() > 0 && dib.yPerMetre() > 0) {
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(dib.xPerMetre() / 100.0));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(dib.yPerMetre() / 100.0));
    }
}

void fillRow(const DibView& dib, const TiffPlan& plan, int y, uint8_t* out) {
    const uint8_t* in = dib.row(y);
    switch (plan.layout) {
    case TiffLayout::bilevel:
    case TiffLayout::palette: {
        // Rounds up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2.
        const size_t bytes = (size_t(dib.width()) * size_t(plan.bitsPerSample) + 7) / 8;
        for (size_t i = 0; i < bytes; ++i)
            out[i] = plan.invertBits ? uint8_t(~in[i]) : in[i];
        break;
    }
    case TiffLayout::grey:
        dib.rowToGrey(y, out);
        break;
    case TiffLayout::rgb:
        dib.rowToBgr(y, out);
        for (size_t i = 0; i < size_t(dib.width()) * 3; i += 3)
            std::swap(out[i], out[i + 2]);
        break;
    }
}

// The one strip deflated by libdeflate rather than row by row by libtiff's zlib: the rows are gathered
// (differenced as the predictor tag says) and deflated in one piece.
void writeDeflatedStrip(TIFF* tiff, const DibView& dib, const TiffPlan& plan) {
    // Derived from the width, depth and sample count tags, so setFields must have run.
    const size_t rowBytes = size_t(TIFFScanlineSize64(tiff));
    const size_t step = plan.layout == TiffLayout::rgb ? 3 : 1;
    std::vector<uint8_t> samples(rowBytes * size_t(dib.height()));
    for (int y = 0; y < dib.height(); ++y) {
        uint8_t* row = samples.data() + size_t(y) * rowBytes;
        fillRow(dib, plan, y, row);
        // Runs from right to left so that the left neighbour still has its original value: 10, 12,
        // 15 becomes 10, 2, 3. Differences wrap modulo 256, and the first pixel stays whole.
        if (differencing(plan))
            for (size_t i = rowBytes; i-- > step;)
                row[i] = uint8_t(row[i] - row[i - step]);
    }
    const DeflatedSamples strip = deflateSamples(samples.data(), samples.size());
    // A raw write bypasses libtiff's codec and its predictor, which is why the differencing was
    // done above.
    require(TIFFWriteRawStrip(tiff, 0, strip.bytes.get(), tmsize_t(strip.size)) == tmsize_t(strip.size),
            Status::codec);
}

} // namespace

std::vector<uint8_t> encodeOnePageTiff(const DibView& dib, TiffCompression compression) {
    const TiffPlan plan = planFor(dib, compression);
    // The byte vector and memory are declared before the handle so that they outlive it if an
    // exception unwinds.
    std::vector<uint8_t> bytes;
    TiffMemory memory;
    memory.output = &bytes;
    TiffHandle tiff = openTiffMemory(memory, "wm");
    require(tiff != nullptr, Status::codec);
    setFields(tiff.get(), dib, plan, compression);
    if (compression == TiffCompression::deflate) {
        writeDeflatedStrip(tiff.get(), dib, plan);
    } else {
        // Three bytes per pixel cover the widest layout, RGB.
        std::vector<uint8_t> row(size_t(dib.width()) * 3 + 4);
        for (int y = 0; y < dib.height(); ++y) {
            // The row is filled afresh each time, as libtiff's predictor may difference it in
            // place.
            fillRow(dib, plan, y, row.data());
            require(TIFFWriteScanline(tiff.get(), row.data(), uint32_t(y), 0) == 1, Status::codec);
        }
    }
    require(TIFFWriteDirectory(tiff.get()) == 1 && !memory.failed, Status::codec);
    tiff.reset();
    // Checked again because closing the handle can still write.
    require(!memory.failed, Status::codec);
    return bytes;
}

} // namespace kimg
