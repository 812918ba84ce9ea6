#include "ImagePageBox.h"

#include "ImageNotes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kpdf {

namespace {

// A resolution as the library keeps it: in whole pixels per metre, then rounded to dots per inch.
int WholeDpi(double dpi) {
    if (!(dpi > 0) || dpi > 1e6)
        return 0;
    const auto perMetre = static_cast<uint32_t>(dpi / 0.0254 + 0.5);
    return static_cast<int>(std::floor(perMetre * 254.0 / 10000.0 + 0.5));
}

} // namespace

PageBox PageFor(int width, int height, double fileXDpi, double fileYDpi, int assumedDpi, int fixedWidth,
                int fixedHeight) {
    if (fixedWidth > 0 && fixedHeight > 0) {
        PageBox box{double(fixedWidth), double(fixedHeight), 0, 0, double(fixedWidth), double(fixedHeight)};
        const double sx = double(fixedWidth) / width, sy = double(fixedHeight) / height;
        if (sy > sx) {
            box.height = std::floor(height * sx + 0.5);
            box.y = std::trunc((fixedHeight - box.height) / 2);
        } else {
            box.width = std::floor(width * sy + 0.5);
            box.x = std::trunc((fixedWidth - box.width) / 2);
        }
        return box;
    }
    int xDpi = WholeDpi(fileXDpi), yDpi = WholeDpi(fileYDpi);
    if (xDpi == 0 || yDpi == 0) {
        // Told as the library tells it of the pages it makes.
        ImageNotes::Record("Image resolution assumed: %d dpi\n", assumedDpi);
        xDpi = yDpi = assumedDpi;
    } else {
        xDpi = xDpi < 72 ? 96 : xDpi;
        yDpi = yDpi < 72 ? 96 : yDpi;
    }
    const double w = std::max(1, int(float(width * 72.0 / xDpi + 0.5)));
    const double h = std::max(1, int(float(height * 72.0 / yDpi + 0.5)));
    return {w, h, 0, 0, w, h};
}

} // namespace kpdf
