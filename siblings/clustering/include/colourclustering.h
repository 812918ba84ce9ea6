/*
 * ColourClusteringWrapper: splits a colour or grey document scan into a smooth background picture
 * and a few one-colour foreground layers (text and line art), each a mask painted in its own colour.
 *
 * The module is loaded at run time (dlopen) and exports exactly the three functions below with C
 * linkage. It depends on nothing but the C++ standard library, keeps no state between calls except the
 * installed log callback, and may be called from several threads at once.
 */
#ifndef COLOURCLUSTERING_H
#define COLOURCLUSTERING_H

#include <stdint.h>

#if defined(_WIN32)
#define COLOURCLUSTERING_API __declspec(dllexport)
#define COLOURCLUSTERING_CALL __stdcall
#else
#define COLOURCLUSTERING_API __attribute__((visibility("default")))
#define COLOURCLUSTERING_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of ColorClustering. */
enum ColorClusteringResult {
    COLORCLUSTERING_OK = 0,
    COLORCLUSTERING_ERR_ARGUMENT = 1,    /* null bitmap or callback, or a size below the 40-byte header */
    COLORCLUSTERING_ERR_UNSUPPORTED = 2, /* header size not 40, planes not 1, compressed rows, bit depth
                                            other than 1, 4, 8, 24, 32, or a colour table too large */
    COLORCLUSTERING_ERR_TRUNCATED = 3,   /* the bitmap is shorter than its header says */
    COLORCLUSTERING_ERR_TOO_LARGE = 4,   /* width or height zero or negative, or above the limits below */
    COLORCLUSTERING_ERR_NO_MEMORY = 5,   /* working memory could not be had */
    COLORCLUSTERING_ERR_INTERNAL = 6     /* any other failure inside the compressor */
};

/* Largest scan accepted: each side at most 100000 pixels and at most 2^27 pixels in all. */
#define COLORCLUSTERING_MAX_SIDE 100000
#define COLORCLUSTERING_MAX_PIXELS (1 << 27)

/* Format code of a background layer: 3 bytes per pixel, blue, green, red. */
#define COLORCLUSTERING_FORMAT_BGR24 6

/*
 * One layer handed to the callback. The pixels belong to the compressor and live only during the
 * callback. Rows are top row first, `stride` bytes apart.
 * - Background: format 6, 3 bytes per pixel (blue, green, red), stride = (3 * width + 3) / 4 * 4, the
 *   same as a 24-bit DIB row, so a row can be copied into a DIB row whole.
 * - Mask: format 0, 1 byte per pixel, stride = width; the lowest bit is 1 for the pixels of the layer.
 */
typedef struct ClusterImage {
    int64_t length;      /* bytes at `data`: stride * height */
    const uint8_t* data; /* first (top) row */
    int32_t width;       /* pixels */
    int32_t height;      /* pixels */
    int32_t stride;      /* bytes from one row to the next */
    int32_t format;      /* 6 for the background, 0 for a mask */
} ClusterImage;

/*
 * Called synchronously, on the caller's thread, before ColorClustering returns: first once with the
 * background (isBackground 1), then once per foreground colour layer (isBackground 0).
 * - userData: the pointer given to ColorClustering.
 * - x, y: the layer's top-left corner in pixels of the scan, y counted downwards from the top row. The
 *   background is drawn over the whole page and has x = y = 0; it is smaller than the scan when it was
 *   downsampled (see compressLevel).
 * - r, g, b: the layer's colour 0..255 (for the background: the dominant paper colour).
 * - colorNumber: the number of foreground layers of this page; index: 0 for the background, 1..colorNumber
 *   for the foreground layers in the order they are delivered (largest first).
 * - image: the layer, valid during the call only.
 */
typedef void(COLOURCLUSTERING_CALL* ColorClusterCallback)(void* userData, int32_t x, int32_t y, int32_t r,
                                                          int32_t g, int32_t b, const ClusterImage* image,
                                                          int32_t isBackground, int32_t colorNumber,
                                                          int32_t index);

/* printf-style log sink; each call is one line ending in "\n". */
typedef void (*ColorClusteringLogCallback)(const char* format, ...);

/*
 * Splits the packed DIB `dib` (`dibSize` bytes: a 40-byte BITMAPINFOHEADER, the colour table, then the
 * rows, bottom-up for a positive height and top-down for a negative one, each padded to 4 bytes; 1, 4, 8,
 * 24 or 32 bits per pixel, uncompressed) into layers and delivers them to `callback`. The bitmap is only
 * read, never kept.
 * - sensitivity 0..100 (values outside are clamped; 50 is the usual setting): higher finds fainter and
 *   lower-contrast strokes and keeps more distinct ink colours (up to 12 layers); lower keeps only
 *   strong strokes and merges near colours.
 * - compressLevel 0..100 (clamped): a 300 dpi scan's background is downsampled by
 *   1 + (compressLevel * 3 + 50) / 100 (integer division): full resolution for 0..16, half for
 *   17..49, a third (100 dpi) for 50..83, a quarter for 84..100; for other resolutions that factor
 *   is scaled by dpi / 300 and rounded (at least 1), so a 600 dpi scan's background is 100 dpi too.
 *   A background that keeps the thin lines of a many-coloured drawing (a chart) is downsampled by
 *   1 + compressLevel * 3 / 100 instead (half resolution at 50), scaled the same way.
 * Returns 0 on success, else one of the codes above. Faults of the bitmap (codes 1 to 4) are found
 * before the first callback; running out of memory (5) may also happen after the background was delivered.
 */
COLOURCLUSTERING_API int32_t COLOURCLUSTERING_CALL ColorClustering(const uint8_t* dib, int32_t dibSize,
                                                                   void* userData,
                                                                   ColorClusterCallback callback,
                                                                   int32_t sensitivity,
                                                                   int32_t compressLevel);

/* The text of a result code; an unknown code gives a generic text. Never null; static storage. */
COLOURCLUSTERING_API const char* COLOURCLUSTERING_CALL ColorClusteringGetErrorString(int32_t code);

/* Installs the sink of the compressor's log lines for the whole process; null silences it. */
COLOURCLUSTERING_API void COLOURCLUSTERING_CALL
ColorClusteringSetLogCallback(ColorClusteringLogCallback callback);

#ifdef __cplusplus
}
#endif

#endif /* COLOURCLUSTERING_H */
