// Picture and text measures for run.sh (no numpy on the build machines):
//
//   mrcpage_measure ssim A.ppm B.ppm [X Y W H...]  mean SSIM of the luma of two pages (or of boxes,
//                                                  weighted by their areas)
//   mrcpage_measure ink CLEAN.ppm SCAN.ppm OUT.ppm [X Y W H...]  ink Delta E of black and of coloured
//                                                  stroke cores outside the boxes,
//                                                  median L* of the black cores in the scan and in OUT,
//                                                  number of black and of coloured core pixels
//   mrcpage_measure accuracy REF.txt OCR.txt    OCR character accuracy in percent
//   mrcpage_measure blank IN OUT [X Y W H...]   the picture with the boxes painted white
//   mrcpage_measure grey IN.ppm OUT.pgm         luma picture
//   mrcpage_measure shrink IN.ppm OUT.ppm N     box-filter reduction by N
//   mrcpage_measure threshold IN.ppm OUT.pbm T  bitmap of the pixels darker than T
#include "CharacterAccuracy.h"
#include "InkDeltaE.h"
#include "NetpbmImage.h"
#include "Ssim.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The boxes X Y W H given from argv[first] on, painted white.
void PaintBoxesWhite(NetpbmImage& image, int argc, char** argv, int first) {
    for (int i = first; i + 3 < argc; i += 4) {
        const int x0 = std::max(0, std::atoi(argv[i])), y0 = std::max(0, std::atoi(argv[i + 1]));
        const int x1 = std::min(image.width, x0 + std::atoi(argv[i + 2]));
        const int y1 = std::min(image.height, y0 + std::atoi(argv[i + 3]));
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                std::fill_n(&image.samples[(static_cast<size_t>(y) * image.width + x) * image.channels],
                            image.channels, uint8_t{255});
            }
        }
    }
}

int Fail(const char* what) {
    std::fprintf(stderr, "mrcpage_measure: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        return Fail("usage: mrcpage_measure ssim|ink|accuracy|blank|grey|shrink|threshold ARGS");
    }
    const std::string command = argv[1];
    if (command == "accuracy") {
        std::printf("%.1f\n", CharacterAccuracy(ReadText(argv[2]), ReadText(argv[3])));
        return 0;
    }
    NetpbmImage first;
    if (!ReadNetpbm(argv[2], first)) {
        return Fail("cannot read the first picture");
    }
    if (command == "ssim") {
        NetpbmImage second;
        if (!ReadNetpbm(argv[3], second)) {
            return Fail("cannot read the second picture");
        }
        if (argc < 8) {
            std::printf("%.4f\n", MeanSsim(first, second));
            return 0;
        }
        // Several boxes: their SSIMs weighted by their areas, as if they were one picture.
        double weighted = 0, area = 0;
        for (int i = 4; i + 3 < argc; i += 4) {
            const int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]), w = std::atoi(argv[i + 2]),
                      h = std::atoi(argv[i + 3]);
            const NetpbmImage a = Crop(first, x, y, w, h), b = Crop(second, x, y, w, h);
            const double pixels = static_cast<double>(a.width) * a.height;
            weighted += MeanSsim(a, b) * pixels;
            area += pixels;
        }
        std::printf("%.4f\n", area > 0 ? weighted / area : 0.0);
        return 0;
    }
    if (command == "blank") {
        PaintBoxesWhite(first, argc, argv, 4);
        return WriteNetpbm(argv[3], first) ? 0 : Fail("cannot write");
    }
    if (command == "ink" && argc >= 5) {
        NetpbmImage scan, rendered;
        if (!ReadNetpbm(argv[3], scan) || !ReadNetpbm(argv[4], rendered)) {
            return Fail("cannot read the scan or the rendering");
        }
        PaintBoxesWhite(first, argc, argv, 5); // no ink is measured inside pictures
        const InkDeltaE ink = MeasureInk(first, scan, rendered);
        std::printf("%.1f %.1f %.1f %.1f %zu %zu\n", ink.black, ink.colour, ink.scanBlackLightness,
                    ink.renderedBlackLightness, ink.blackPixels, ink.colourPixels);
        return 0;
    }
    if (command == "grey") {
        return WriteNetpbm(argv[3], ToGrey(first)) ? 0 : Fail("cannot write");
    }
    if (argc < 5) {
        return Fail("missing the number");
    }
    if (command == "shrink") {
        return WriteNetpbm(argv[3], Shrink(first, std::atoi(argv[4]))) ? 0 : Fail("cannot write");
    }
    if (command == "threshold") {
        return WriteThresholdedPbm(argv[3], first, std::atoi(argv[4])) ? 0 : Fail("cannot write");
    }
    return Fail("unknown command");
}
