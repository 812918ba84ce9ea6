#include "core/DibView.h"
#include "core/Error.h"
#include "core/OpjStreams.h"
#include "encoders/Encoders.h"

#include <cmath>
#include <thread>

namespace kimg {
namespace {

constexpr int kDefaultQuality = 40;
constexpr int kLossless = 100;

// Quality 99 asks for about 1.06:1, quality 0 for 256:1; each step down of 12.5 doubles the ratio.
float compressionRatioFor(int quality) {
    return float(std::pow(2.0, (kLossless - quality) / 12.5));
}

// Each resolution level halves the picture; the smallest level must keep at least one pixel.
int resolutionLevelsFor(int width, int height) {
    int levels = 1;
    int side = width < height ? width : height;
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
    std::vector<uint8_t> row(size_t(dib.width()) * 3);
    for (int y = 0; y < dib.height(); ++y) {
        const size_t base = size_t(y) * size_t(dib.width());
        if (grey) {
            dib.rowToGrey(y, row.data());
            for (int x = 0; x < dib.width(); ++x)
                image->comps[0].data[base + size_t(x)] = row[size_t(x)];
            continue;
        }
        dib.rowToBgr(y, row.data());
        for (int x = 0; x < dib.width(); ++x) {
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
    parameters.cp_disto_alloc = 1;
    parameters.numresolution = resolutionLevelsFor(dib.width(), dib.height());
    if (quality >= kLossless) {
        parameters.irreversible = 0;
        parameters.tcp_rates[0] = 0; // no rate limit: every bit plane is kept
    } else {
        parameters.irreversible = 1;
        parameters.tcp_rates[0] = compressionRatioFor(quality);
    }
    return parameters;
}

} // namespace

std::vector<uint8_t> encodeJp2(const DibView& dib, int quality) {
    if (quality == -1)
        quality = kDefaultQuality;
    require(quality >= 0 && quality <= 100, Status::argument);
    const bool grey = dib.hasGreyPalette();
    OpjImage image = makeImage(dib, grey);
    opj_cparameters_t parameters = encoderParameters(dib, quality);

    OpjCodec codec(opj_create_compress(OPJ_CODEC_JP2));
    require(codec != nullptr, Status::noMemory);
    silenceOpjMessages(codec.get());
    require(opj_setup_encoder(codec.get(), &parameters, image.get()) == OPJ_TRUE, Status::codec);
    const unsigned cores = std::thread::hardware_concurrency();
    opj_codec_set_threads(codec.get(), int(cores > 1 ? cores : 1));

    OpjOutput output;
    OpjStream stream = makeOpjOutputStream(output);
    const bool encoded = opj_start_compress(codec.get(), image.get(), stream.get()) &&
                         opj_encode(codec.get(), stream.get()) && opj_end_compress(codec.get(), stream.get());
    require(encoded, Status::codec);
    stream.reset();
    return std::move(output.bytes);
}

} // namespace kimg
