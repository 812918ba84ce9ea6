// The working parameters of one compression, derived from the caller's two knobs and the scan's dpi.
// Every size that depends on the physical scale is tied to the dpi, so a 600 dpi scan is treated like
// a 300 dpi one of the same page.
#pragma once

namespace colourclustering {

struct CompressorSettings {
    int cellSize = 25;           // side of a background-statistics cell, in pixels
    float sauvolaK = 0.3f;       // how far below the local contrast a stroke may stay and still count
    float noiseFactor = 3.0f;    // strokes must exceed the paper noise by this many deviations
    int minimumStrokeArea = 4;   // components smaller than this are specks
    int solidBlobSide = 150;     // solid components wider and taller than this are tints, not ink
    int lineArtSide = 100;       // sparse components longer than this are rules, frames or drawings
    float mergeDistance = 20.0f; // ink colours closer than this (CIE Delta E) share a layer
    int maximumColours = 12;     // cap on foreground layers
    float thinStroke = 3.0f;     // strokes this wide or thinner look lighter than their ink
    int backgroundFactor = 3;    // background downsampling factor
    int drawingFactor = 2;       // the finer factor for a background that holds line art
    int rimWidth = 2;            // how far the blur of the scanner spreads a stroke's edge
    int coverRadius = 3;         // pixels around a stroke also left out of the background

    static CompressorSettings For(int sensitivity, int compressLevel, int dpi);
};

} // namespace colourclustering
