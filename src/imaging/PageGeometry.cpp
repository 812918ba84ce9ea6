/*
 * Works out page sizes and the matrices that place an image on a page. PDF draws an image into the
 * unit square with the origin at the lower left, so each matrix stretches that square to a box in
 * points and then moves it.
 */
#include "imaging/PageGeometry.h"

#include "base/HostLog.h"
#include "imaging/WriterSettings.h"

#include <cmath>

namespace kestrel {

ImagePageSize PageSizeForImage(const ImageInfo& info, const WriterSettings& settings) {
    ImagePageSize size;
    // Both sides must be set; if either is 0 the image's own size is used.
    if (settings.pageWidth != 0 && settings.pageHeight != 0) {
        size.width = settings.pageWidth;
        size.height = settings.pageHeight;
        size.fit = true;
    } else {
        // Rounds to the nearest point: 2480 pixels at 300 dpi are 595.2, plus 0.5 is 595.7, cut to
        // 595.
        auto points = [](int pixels, int dpi) {
            return static_cast<int>(static_cast<float>(pixels * 72.0 / dpi + 0.5));
        };
        size.width = points(info.width, info.xDpi);
        size.height = points(info.height, info.yDpi);
        if (info.resolutionAssumed)
            HostLog::Write("Image resolution assumed: %d dpi\n", static_cast<int>(info.xDpi));
    }
    // Tiny images can round to 0: one pixel at 300 dpi is 0.24 points, and 0.74 is cut to 0.
    if (size.width < 1)
        size.width = 1;
    if (size.height < 1)
        size.height = 1;
    return size;
}

PlacementMatrix PageImageMatrix(int pageWidth, int pageHeight, const ImageInfo& info, bool fit) {
    int w = pageWidth, h = pageHeight, x = 0, y = 0;
    if (fit && info.width > 0 && info.height > 0) {
        const double sx = static_cast<double>(pageWidth) / info.width;
        const double sy = static_cast<double>(pageHeight) / info.height;
        // The smaller scale wins, so nothing overflows the page. A 1000 x 600 image on 595 x 842
        // has sx 0.595 and sy 1.403, giving h = 357 and y = 485 / 2 = 242.
        if (sy > sx) {
            h = static_cast<int>(std::floor(info.height * sx + 0.5));
            y = (pageHeight - h) / 2;
        } else {
            w = static_cast<int>(std::floor(info.width * sy + 0.5));
            x = (pageWidth - w) / 2;
        }
    }
    return {double(w), 0, 0, double(h), double(x), double(y)};
}

PlacementMatrix PlacedImageMatrix(double width, double height, int orientation, double rotate, double x,
                                  double y) {
    const double W = width, H = height;
    PlacementMatrix m;
    // Every case fills the same W x H box; e and f bring back what the negative factors push
    // outside it. For 6, the square's corner (0, 0) goes to (0, H) and (1, 0) goes to (0, 0), a
    // quarter turn clockwise.
    switch (orientation) {
    case 2:
        m = {-W, 0, 0, H, W, 0};
        break;
    case 3:
        m = {-W, 0, 0, -H, W, H};
        break;
    case 4:
        m = {W, 0, 0, -H, 0, H};
        break;
    case 5:
        m = {0, -H, -W, 0, W, H};
        break;
    case 6:
        m = {0, -H, W, 0, 0, H};
        break;
    case 7:
        m = {0, H, W, 0, 0, 0};
        break;
    case 8:
        m = {0, H, -W, 0, W, 0};
        break;
    default: // 1, and the 0 or out-of-range values many cameras write
        m = {W, 0, 0, H, 0, 0};
        break;
    }
    if (std::fabs(rotate) > 0.000001) {
        const double t = rotate * std::acos(-1.0) / 180.0;
        const double cosT = std::cos(t), sinT = std::sin(t);
        // Turns one pair clockwise: at 90 degrees (1, 0) becomes (0, -1).
        auto turn = [&](double& p, double& q) {
            const double p0 = p, q0 = q;
            p = p0 * cosT + q0 * sinT;
            q = q0 * cosT - p0 * sinT;
        };
        turn(m.a, m.b);
        turn(m.c, m.d);
        turn(m.e, m.f);
    }
    // Added after the turn, since x and y would otherwise be rotated too and the box would leave
    // its corner.
    m.e += x;
    m.f += y;
    return m;
}

} // namespace kestrel
