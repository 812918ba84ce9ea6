// Ink colour of a rendered page against the scan: CIE L*a*b* Delta E (1976) on stroke cores.
#pragma once

#include "NetpbmImage.h"

struct InkDeltaE {
    double black = 0;                  // median over the cores of dark, grey strokes
    double colour = 0;                 // median over the cores of coloured strokes
    double scanBlackLightness = 0;     // median L* of the black cores in the scan
    double renderedBlackLightness = 0; // and in the rendering
    size_t blackPixels = 0;
    size_t colourPixels = 0;
};

// The cores are the pixels of the clean page (the source rendered without tint, blur or grain) that
// are ink, as are their eight neighbours: there the scan shows the ink itself, not ink diluted by
// paper at the stroke edges. A core is coloured when the clean
// ink's chroma is above 20. Black ink is one colour, so its figure leaves out the grain of the scan,
// which a flat layer does not reproduce; coloured text has many inks and is compared pixel by pixel.
InkDeltaE MeasureInk(const NetpbmImage& clean, const NetpbmImage& scan, const NetpbmImage& rendered);
