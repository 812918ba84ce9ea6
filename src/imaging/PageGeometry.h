#pragma once

#include "imaging/ImageInfo.h"

namespace kestrel {

struct WriterSettings;

struct ImagePageSize {
    int width = 1;
    int height = 1;
    bool fit = false; // the page size is fixed and the image is fitted into it
};

// The page an image makes: the writer's fixed size when it has one, else the image's size in points (a
// resolution the image did not give, and was assumed, is told to the host log).
ImagePageSize PageSizeForImage(const ImageInfo& info, const WriterSettings& settings);

// A "cm" operand list: a b c d e f.
struct PlacementMatrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// The image on a whole page: the page itself, or with fit the largest box of the image's aspect ratio,
// centred along the other axis.
PlacementMatrix PageImageMatrix(int pageWidth, int pageHeight, const ImageInfo& info, bool fit);

// A placed image: the box width x height at (x, y), the picture turned as its EXIF orientation says, then
// the box turned clockwise by rotate degrees about its lower-left corner.
PlacementMatrix PlacedImageMatrix(double width, double height, int orientation, double rotate, double x,
                                  double y);

} // namespace kestrel
