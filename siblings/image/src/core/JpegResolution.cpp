/*
 * Turns a JPEG's stored density into dots per inch, using a source only when both its axes are
 * positive.
 */
#include "core/JpegResolution.h"

#include "core/ExifReader.h"

namespace kimg {

Dpi jpegResolution(const JpegMarkers& markers) {
    if ((markers.densityUnits == 1 || markers.densityUnits == 2) && markers.xDensity > 0 &&
        markers.yDensity > 0) {
        // Unit 2 counts dots per centimetre: 118 becomes 299.72.
        const double scale = markers.densityUnits == 2 ? 2.54 : 1.0;
        return {markers.xDensity * scale, markers.yDensity * scale};
    }
    const ExifFacts exif = readExif(markers.exif);
    if (exif.xDpi > 0 && exif.yDpi > 0)
        return {exif.xDpi, exif.yDpi};
    return {};
}

} // namespace kimg
