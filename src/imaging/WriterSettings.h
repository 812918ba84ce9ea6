#pragma once

#include <kestrelpdf/kestrelpdf.h>

#include <optional>
#include <string>

namespace kestrel {

// The settings a configuration gives a writer.
struct WriterSettings {
    bool docCompressorEnabled = false;
    int clusterSensitivity = 50;
    int clusterCompressLevel = 50;
    int clusterBackgroundCompression = PDF_COMPRESSION_JPEG2000;
    int clusterBwCompression = PDF_COMPRESSION_JBIG2;
    int clusterJpegQuality = 80;
    int clusterJp2kQuality = 40;
    int compression = PDF_COMPRESSION_AUTO;
    int pdfVersion = 15;
    int quality = -1;
    // JBIG2 draws glyphs that differ from their class's symbol by edge noise only as the symbol.
    bool jbig2Lossy = false;
    int pdfOutputType = 0;
    int pageWidth = 0;
    int pageHeight = 0;
    int jpegMode = 0;
    int defaultResolution = 300; // dpi of the images that give none
    // The natural language of the text, a language tag; archival output takes en-US without one.
    std::optional<std::string> language;
};

} // namespace kestrel
