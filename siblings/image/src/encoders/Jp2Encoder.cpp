/*
 * Encodes a DIB as a JP2 file with OpenJPEG, as one grey or three RGB components of 8 bits.
 * encodeJp2 copies the pixels into an OpenJPEG image, turns the quality into a rate and compresses
 * into a memory buffer. If the DIB's ICC profile has as many components as the image, the finished
 * file is then rebuilt around a new colour box.
 */
#include "core/DibView.h"
#include "core/Error.h"
#include "core/IccProfile.h"
#include "core/OpjStreams.h"
#include "encoders/Encoders.h"

#include <cmath>
#include <cstring>

namespace kimg {
namespace {

constexpr int kDefaultQuality = 40;
constexpr int kLossless = 100;

// Quality 99 asks for about 1.06:1, quality 0 for 256:1; each step down of 12.5 doubles the ratio.
float compressionRatioFor(int quality) {
    // The default quality of 40 gives 2^(60 / 12.5) = 2^4.8, about 28:1.
    return float(std::pow(2.0, (kLossless - quality) / 12.5));
}

// Each resolution level halves the picture; the smallest level must keep at least one pixel.
int resolutionLevelsFor(int width, int height) {
    int levels = 1;
    int side = width < height ? width : height;
    // A shorter side of 5 goes 5, 2, 1 and gives 3 levels; from 32 upwards the cap of 6 is
    // reached.
    while (levels < 6 && side >= 2) {
        side /= 2;
        ++levels;
    }
    return levels;
}

OpjImage makeImage(const DibView& dib, bool grey) {
    const int components = grey ? 1 : 3;
    opj_image_cmptparm_t parameters[3] = {};
    for (int c = 0; c < components; ++c) {
        parameters[c].dx = parameters[c].dy = 1;
        parameters[c].w = OPJ_UINT32(dib.width());
        parameters[c].h = OPJ_UINT32(dib.height());
        parameters[c].prec = 8;
        parameters[c].sgnd = 0;
    }
    OpjImage image(
        opj_image_create(OPJ_UINT32(components), parameters, grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
    require(image != nullptr, Status::noMemory);
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(dib.width());
    image->y1 = OPJ_UINT32(dib.height());
    // Three bytes per pixel are enough for BGR rows; grey rows use the first third.
    std::vector<uint8_t> row(size_t(dib.width()) * 3);
    for (int y = 0; y < dib.height(); ++y) {
        const size_t base = size_t(y) * size_t(dib.width());
        if (grey) {
            dib.rowToGrey(y, row.data());
            // OpenJPEG holds each sample in a 32-bit integer, so the bytes are widened one by one.
            for (int x = 0; x < dib.width(); ++x)
                image->comps[0].data[base + size_t(x)] = row[size_t(x)];
            continue;
        }
        dib.rowToBgr(y, row.data());
        for (int x = 0; x < dib.width(); ++x) {
            // Rows come as blue, green, red, while the components run red, green, blue.
            image->comps[0].data[base + size_t(x)] = row[size_t(x) * 3 + 2];
            image->comps[1].data[base + size_t(x)] = row[size_t(x) * 3 + 1];
            image->comps[2].data[base + size_t(x)] = row[size_t(x) * 3];
        }
    }
    return image;
}

opj_cparameters_t encoderParameters(const DibView& dib, int quality) {
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    // Makes the encoder share out bits by the rate in tcp_rates, of which the single layer uses
    // the first.
    parameters.cp_disto_alloc = 1;
    parameters.numresolution = resolutionLevelsFor(dib.width(), dib.height());
    if (quality >= kLossless) {
        // 0 selects the reversible wavelet, which lossless coding needs; 1 below selects the
        // irreversible one.
        parameters.irreversible = 0;
        parameters.tcp_rates[0] = 0; // no rate limit: every bit plane is kept
    } else {
        parameters.irreversible = 1;
        parameters.tcp_rates[0] = compressionRatioFor(quality);
    }
    return parameters;
}

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Overwrites four bytes that must already exist; the vector does not grow.
void putBe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// The JP2 file with the colour box of its header replaced by one that carries the ICC profile (method
// 2). OpenJPEG 2.5.0 cannot write such a box itself. The boxes before the codestream hold no offsets:
// only the header box's length changes.
std::vector<uint8_t> withIccColourBox(const std::vector<uint8_t>& jp2, ByteSpan profile) {
    size_t at = 0;
    // A box starts with a four-byte length, which counts the whole box, and a four-byte type.
    // Length 0 means that the box runs to the end of the file, so the walk leaves the file and the
    // check below fails.
    while (at + 8 <= jp2.size() && std::memcmp(&jp2[at + 4], "jp2h", 4) != 0)
        at += be32(&jp2[at]) ? be32(&jp2[at]) : jp2.size();
    require(at + 8 <= jp2.size(), Status::codec);
    const size_t header = at, headerEnd = header + be32(&jp2[header]);
    // The header box is a container: its inner boxes start right after its own 8 bytes.
    for (at = header + 8; at + 8 <= headerEnd && std::memcmp(&jp2[at + 4], "colr", 4) != 0;)
        at += be32(&jp2[at]);
    require(at + 8 <= headerEnd && be32(&jp2[at]) >= 8, Status::codec);
    const size_t colourEnd = at + be32(&jp2[at]);
    // Length, type, method, precedence and approximation take 4 + 4 + 1 + 1 + 1 = 11 bytes; the
    // last two stay 0.
    std::vector<uint8_t> box(11, 0);
    putBe32(box, 0, uint32_t(11 + profile.size));
    std::memcpy(&box[4], "colr", 4);
    box[8] = 2; // method: restricted ICC profile
    box.insert(box.end(), profile.data, profile.data + profile.size);
    std::vector<uint8_t> out(jp2.begin(), jp2.begin() + long(at));
    out.insert(out.end(), box.begin(), box.end());
    out.insert(out.end(), jp2.begin() + long(colourEnd), jp2.end());
    // The old colour box is taken off and the new one added: a 45-byte header with a 15-byte
    // colour box and a 500-byte profile becomes 45 - 15 + 511 = 541. The header's offset still
    // holds, since nothing before it moved.
    putBe32(out, header, uint32_t(headerEnd - header - (colourEnd - at) + box.size()));
    return out;
}

} // namespace

std::vector<uint8_t> encodeJp2(const DibView& dib, int quality) {
    if (quality == -1)
        quality = kDefaultQuality;
    require(quality >= 0 && quality <= 100, Status::argument);
    // Decides the component count, which the image and the profile check below must agree on.
    const bool grey = dib.hasGreyPalette();
    OpjImage image = makeImage(dib, grey);
    opj_cparameters_t parameters = encoderParameters(dib, quality);

    OpjCodec codec(opj_create_compress(OPJ_CODEC_JP2));
    require(codec != nullptr, Status::noMemory);
    silenceOpjMessages(codec.get());
    require(opj_setup_encoder(codec.get(), &parameters, image.get()) == OPJ_TRUE, Status::codec);
    useBudgetedOpjThreads(codec.get());

    OpjOutput output;
    OpjStream stream = makeOpjOutputStream(output);
    const bool encoded = opj_start_compress(codec.get(), image.get(), stream.get()) &&
                         opj_encode(codec.get(), stream.get()) && opj_end_compress(codec.get(), stream.get());

    require(encoded, Status::codec);
    // The stream was made over output, so it is released before the bytes are used.
    stream.reset();
    // The colour box carries the DIB's ICC profile when it is one for these colours.
    if (iccComponents(dib.profile()) == (grey ? 1 : 3))
        return withIccColourBox(output.bytes, dib.profile());
    return std::move(output.bytes);
}

} // namespace kimg
