// Times the compressor on one rendered page and writes its layers for size estimates.
//
//   clustering_bench MODULE PAGE.ppm OUTDIR [sensitivity] [compressLevel] [repeats]
//
// The page (binary PPM, as pdftoppm writes it) is first made scan-like: tinted paper, grain and a
// slight blur. OUTDIR receives scan.ppm (that scan), background.ppm, mask_N.pbm, layers.txt and
// layered.ppm: the layers drawn over each other as the writer's page shows them, with the PSNR of
// that page against the scan printed.
#include "colourclustering.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Pixels run top row first as R, G, B bytes without row padding, so pixel (x, y) starts at (y *
// width + x) * 3.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// Accepts binary PPM with 8-bit samples only. Text in place of a number, such as a header comment,
// fails the stream and gives false; the picture may then be partly filled and must not be used.
bool ReadPpm(const std::string& path, Picture& picture) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> picture.width >> picture.height >> maximum;
    // A single whitespace byte separates the header from the pixels. Skipping more with >> could
    // swallow pixel bytes that happen to equal whitespace.
    in.get();
    if (!in || magic != "P6" || maximum != 255 || picture.width <= 0 || picture.height <= 0) {
        return false;
    }
    picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    in.read(reinterpret_cast<char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
    // A short read sets the fail bit, so a truncated page is rejected here.
    return static_cast<bool>(in);
}

// Cream paper, a 3 x 3 binomial blur and deterministic grain of about 4 levels.
void MakeScanLike(Picture& picture, uint32_t grainSeed) {
    const uint8_t paper[3] = {246, 240, 226};
    for (size_t i = 0; i < picture.rgb.size(); ++i) {
        // Scales by the paper colour: white 255 becomes 246, 240 or 226 depending on the channel,
        // while black stays 0.
        picture.rgb[i] = static_cast<uint8_t>(picture.rgb[i] * paper[i % 3] / 255);
    }
    // The loop below overwrites the picture, so the blur reads from this copy. Otherwise the upper
    // and left neighbours would already be blurred and grained.
    const std::vector<uint8_t> source = picture.rgb;
    const int w = picture.width, h = picture.height;
    uint32_t seed = grainSeed;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int k = 0; k < 3; ++k) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        // Clamping repeats the border pixels, so the weights add up to 16 at the
                        // edges as well.
                        const int sx = std::clamp(x + dx, 0, w - 1), sy = std::clamp(y + dy, 0, h - 1);
                        // The weights are 4 in the centre, 2 at the sides and 1 in the corners, 16
                        // in total; the later (sum + 8) / 16 is the rounded mean.
                        sum += source[(static_cast<size_t>(sy) * w + sx) * 3 + k] * (2 - std::abs(dx)) *
                               (2 - std::abs(dy));
                    }
                }
                // Advances once per channel, with unsigned wrap-around, so the same grainSeed
                // gives the same scan in every run.
                seed = seed * 1664525u + 1013904223u;
                // The top byte modulo 15 lies in 0 to 14, so the grain ranges from -7 to 7.
                const int grain = static_cast<int>((seed >> 24) % 15) - 7;
                picture.rgb[(static_cast<size_t>(y) * w + x) * 3 + k] =
                    static_cast<uint8_t>(std::clamp((sum + 8) / 16 + grain, 0, 255));
            }
        }
    }
}

// Builds a packed 24-bit DIB: a 40-byte header, then BGR rows, bottom row first, each padded to a
// multiple of four bytes. A width of 5 needs 15 bytes and gets a stride of 16.
std::vector<uint8_t> ToDib(const Picture& picture) {
    const size_t stride = (static_cast<size_t>(picture.width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> dib(40 + stride * picture.height, 0);
    // Stores the value low byte first, whatever the byte order of the machine.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            dib[at + i] = static_cast<uint8_t>(v >> (8 * i));
        }
    };
    put(0, 40);
    put(4, static_cast<uint32_t>(picture.width));
    put(8, static_cast<uint32_t>(picture.height));
    dib[12] = 1;
    dib[14] = 24;
    // Resolution in pixels per metre, across and down; 11811 is about 300 dpi.
    put(24, 11811);
    put(28, 11811);
    for (int y = 0; y < picture.height; ++y) {
        // The positive height in the header means bottom-up storage, so page row 0 goes into the
        // last stored row.
        uint8_t* row = &dib[40 + stride * static_cast<size_t>(picture.height - 1 - y)];
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
            row[x * 3] = p[2];
            row[x * 3 + 1] = p[1];
            row[x * 3 + 2] = p[0];
        }
    }
    return dib;
}

// State that travels through the compressor as userData and comes back in WriteLayer. The folder
// and a page-sized layered picture must be set before the first run, and the summary opened before
// a run with save set.
struct Writer {
    std::string folder;
    bool save = false;
    int masks = 0;
    std::ofstream summary;
    Picture layered; // the scan's size; background scaled up, masks painted over it
};

// Bilinear enlargement of the background over the whole page, as a viewer draws it.
void DrawBackground(const ClusterImage& image, Picture& page) {
    const float sx = static_cast<float>(image.width) / page.width;
    const float sy = static_cast<float>(image.height) / page.height;
    for (int y = 0; y < page.height; ++y) {
        // Maps pixel centres to pixel centres, then clamps. With half as many background rows as
        // page rows, y = 0 gives -0.25, clamped to 0, and y = 3 gives 1.25: three parts of row 1
        // and one part of row 2.
        const float v = std::clamp((y + 0.5f) * sy - 0.5f, 0.0f, static_cast<float>(image.height - 1));
        // On the last row y1 equals y0, which keeps the lower sample inside the image.
        const int y0 = static_cast<int>(v), y1 = std::min(y0 + 1, image.height - 1);
        for (int x = 0; x < page.width; ++x) {
            const float u = std::clamp((x + 0.5f) * sx - 0.5f, 0.0f, static_cast<float>(image.width - 1));
            const int x0 = static_cast<int>(u), x1 = std::min(x0 + 1, image.width - 1);
            for (int k = 0; k < 3; ++k) {
                auto at = [&](int px, int py) {
                    // The layer is stored as BGR, so 2 - k picks the byte for RGB channel k.
                    return image.data[static_cast<size_t>(py) * image.stride + px * 3 + 2 - k];
                };
                const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * (u - x0);
                const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * (u - x0);
                page.rgb[(static_cast<size_t>(y) * page.width + x) * 3 + k] =
                    static_cast<uint8_t>(top + (bottom - top) * (v - y0) + 0.5f);
            }
        }
    }
}

// Paints the colour wherever the lowest bit of a mask byte is set; the mask holds one byte per
// pixel here, not packed bits. The mask must lie inside the page when placed at (x, y), because
// the offsets are used as given.
void DrawMask(const ClusterImage& image, int x, int y, int r, int g, int b, Picture& page) {
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            if (image.data[static_cast<size_t>(row) * image.stride + column] & 1) {
                uint8_t* p = &page.rgb[(static_cast<size_t>(y + row) * page.width + x + column) * 3];
                p[0] = static_cast<uint8_t>(r);
                p[1] = static_cast<uint8_t>(g);
                p[2] = static_cast<uint8_t>(b);
            }
        }
    }
}

void WritePpm(const std::string& path, const Picture& picture) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << picture.width << ' ' << picture.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(picture.rgb.data()),
              static_cast<std::streamsize>(picture.rgb.size()));
}

// Both pictures must have the same size. The floor of 1e-9 keeps the result finite for identical
// pictures, at about 138 dB.
double Psnr(const Picture& a, const Picture& b) {
    double squares = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) {
        const double d = static_cast<double>(a.rgb[i]) - b.rgb[i];
        squares += d * d;
    }
    return 10.0 * std::log10(255.0 * 255.0 / std::max(1e-9, squares / static_cast<double>(a.rgb.size())));
}

// Receives one layer per call. The background has to arrive before the masks, since drawing it
// replaces the whole layered page; masks then cover it and each other in call order.
void WriteLayer(void* userData, int32_t x, int32_t y, int32_t r, int32_t g, int32_t b,
                const ClusterImage* image, int32_t isBackground, int32_t, int32_t index) {
    auto* writer = static_cast<Writer*>(userData);
    if (!writer->save) {
        return;
    }
    writer->summary << (isBackground ? "background" : "mask") << ' ' << index << ' ' << x << ' ' << y << ' '
                    << image->width << ' ' << image->height << ' ' << r << ' ' << g << ' ' << b << '\n';
    if (isBackground) {
        DrawBackground(*image, writer->layered);
        std::ofstream out(writer->folder + "/background.ppm", std::ios::binary);
        out << "P6\n" << image->width << ' ' << image->height << "\n255\n";
        for (int row = 0; row < image->height; ++row) {
            for (int column = 0; column < image->width; ++column) {
                // Goes through the stride so that row padding stays out of the file, and turns BGR
                // into RGB.
                const uint8_t* p = image->data + static_cast<size_t>(row) * image->stride + column * 3;
                const char rgb[3] = {static_cast<char>(p[2]), static_cast<char>(p[1]),
                                     static_cast<char>(p[0])};
                out.write(rgb, 3);
            }
        }
        return;
    }
    DrawMask(*image, x, y, r, g, b, writer->layered);
    // The counter rises before use, so file names start at mask_1, and main prints its final value
    // as the number of foreground layers.
    std::ofstream out(writer->folder + "/mask_" + std::to_string(++writer->masks) + ".pbm", std::ios::binary);
    out << "P4\n" << image->width << ' ' << image->height << '\n';
    // PBM packs eight pixels to a byte with the leftmost in the highest bit. A width of 10 takes 2
    // bytes, and column 10 of a wider row would be byte 1, bit 0x20.
    std::vector<char> packed(static_cast<size_t>(image->width + 7) / 8);
    for (int row = 0; row < image->height; ++row) {
        // Bits are only ever ORed in, so the previous row has to be cleared first.
        std::fill(packed.begin(), packed.end(), 0);
        for (int column = 0; column < image->width; ++column) {
            if (image->data[static_cast<size_t>(row) * image->stride + column] & 1) {
                packed[column / 8] = static_cast<char>(packed[column / 8] | (0x80 >> (column % 8)));
            }
        }
        out.write(packed.data(), static_cast<std::streamsize>(packed.size()));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s MODULE PAGE.ppm OUTDIR [sensitivity] [compressLevel] [repeats] [grainSeed]\n",
                     argv[0]);
        return 2;
    }
    const int sensitivity = argc > 4 ? std::atoi(argv[4]) : 50;
    const int compressLevel = argc > 5 ? std::atoi(argv[5]) : 50;
    const int repeats = argc > 6 ? std::max(1, std::atoi(argv[6])) : 3;
    const auto grainSeed = static_cast<uint32_t>(argc > 7 ? std::strtoul(argv[7], nullptr, 10) : 12345);
    // RTLD_NOW resolves all symbols here, so an unresolved one fails the load rather than a timed
    // run.
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    auto* cluster =
        module ? reinterpret_cast<decltype(&ColorClustering)>(dlsym(module, "ColorClustering")) : nullptr;
    Picture page;
    if (cluster == nullptr || !ReadPpm(argv[2], page)) {
        std::fprintf(stderr, "cannot load the module or read the page\n");
        return 1;
    }
    MakeScanLike(page, grainSeed);
    WritePpm(std::string(argv[3]) + "/scan.ppm", page);
    const std::vector<uint8_t> dib = ToDib(page);
    Writer writer;
    writer.folder = argv[3];
    // Gives the layered picture its size; the background layer then replaces every pixel.
    writer.layered = page;
    double best = 1e9;
    for (int i = 0; i < repeats; ++i) {
        // Only the last run writes files. That work falls inside its measured time, and taking the
        // best run keeps it out of the result when there are several; with one repeat it is
        // included.
        writer.save = i == repeats - 1;
        if (writer.save) {
            writer.summary.open(writer.folder + "/layers.txt");
        }
        const auto start = std::chrono::steady_clock::now();
        const int result = cluster(dib.data(), static_cast<int32_t>(dib.size()), &writer, &WriteLayer,
                                   sensitivity, compressLevel);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result != 0) {
            std::fprintf(stderr, "compressor failed with %d\n", result);
            return 1;
        }
        best = std::min(best, seconds);
    }
    WritePpm(writer.folder + "/layered.ppm", writer.layered);
    std::printf("%d x %d pixels: %.3f s per page (best of %d), %d foreground layers, PSNR %.2f dB\n",
                page.width, page.height, best, repeats, writer.masks, Psnr(writer.layered, page));
    dlclose(module);
    return 0;
}
