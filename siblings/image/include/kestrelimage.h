/* kestrelimage: image decoding into packed DIBs and encoding of packed DIBs.
 *
 * A packed DIB is a 40-byte BITMAPINFOHEADER, then the colour table (4 bytes per entry: blue, green,
 * red, 0), then the pixel rows, each padded to a multiple of 4 bytes, all little-endian. DIBs made by
 * this library are bottom-up (positive biHeight), uncompressed (biCompression 0), and carry the
 * resolution of the file in biXPelsPerMeter / biYPelsPerMeter (0 when the file has none). When the file
 * has an ICC profile that describes the DIB's colours (grey or RGB), the header is a 124-byte
 * BITMAPV5HEADER instead, with bV5CSType PROFILE_EMBEDDED and bV5ProfileData / bV5ProfileSize pointing
 * to the profile after the rows (the offset counts from the header); the rest of the header is zero.
 *
 * Every function returns 0 on success or one of the KIMG_ERR_* codes. No function keeps a pointer it
 * was given after it returns, and every callback is called synchronously on the calling thread. Bytes
 * handed to a callback live only during that call: the callback copies what it wants to keep.
 * The library has no global state; independent calls may run on different threads.
 */
#ifndef KESTRELIMAGE_H
#define KESTRELIMAGE_H

#include <stddef.h>

#if defined(KESTRELIMAGE_BUILDING)
#define KIMG_API __attribute__((visibility("default")))
#else
#define KIMG_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
enum {
    KIMG_OK = 0,
    KIMG_ERR_NO_MEMORY = 1,   /* an allocation failed, or a callback reported that it is out of memory */
    KIMG_ERR_ARGUMENT = 2,    /* a null pointer, a zero size or an argument out of range */
    KIMG_ERR_UNSUPPORTED = 3, /* unknown format, or a variant of a format this library does not handle */
    KIMG_ERR_CORRUPT = 4,     /* the bytes are truncated or malformed */
    KIMG_ERR_TOO_LARGE = 5,   /* above 65535 pixels on a side, above 2^28 pixels, or a size that overflows */
    KIMG_ERR_CODEC = 6,       /* the codec library refused the data */
    KIMG_ERR_IO = 7,          /* the file cannot be opened or read */
    KIMG_ERR_CALLBACK = 8     /* a callback returned a non-zero value other than 1 */
};

/* Format codes of kestrFindMemoryFormatStream. */
enum {
    KIMG_FORMAT_UNKNOWN = 0,
    KIMG_FORMAT_BMP = 1,
    KIMG_FORMAT_JPEG = 2,
    KIMG_FORMAT_PNG = 3,
    KIMG_FORMAT_TIFF = 4,
    KIMG_FORMAT_GIF = 5,
    KIMG_FORMAT_WEBP = 6,
    KIMG_FORMAT_JPEG2000 = 7,
    KIMG_FORMAT_PNM = 8
};

/* Receives the whole output of an encoder (called once), or one decoded DIB of a loader (called once per
 * image). userData is the caller's pointer, passed through unchanged. bytes/count: the data, valid only
 * during the call. Returns 0, or 1 when it cannot get memory (the function then returns
 * KIMG_ERR_NO_MEMORY); any other value stops the function with KIMG_ERR_CALLBACK. */
typedef int (*KimgWriteCallback)(void* userData, const unsigned char* bytes, size_t count);

/* Told the number of images of a file before the first image is delivered. Returns 0 to go on; anything
 * else stops the loader with KIMG_ERR_CALLBACK. */
typedef int (*KimgImageCountCallback)(void* userData, int imageCount);

/* Told the zero-based index of an image right after it has been delivered. Returns 0 to go on; anything
 * else stops the loader with KIMG_ERR_CALLBACK. */
typedef int (*KimgImageDoneCallback)(void* userData, int imageIndex);

/* Allocates size bytes, stores the buffer in *outBuffer and returns 0; returns -1 when outBuffer is null
 * or no memory can be had. The buffer belongs to whoever supplied the allocator. */
typedef int (*KimgAllocator)(void** outBuffer, size_t size);

/* ---- Decoding ----
 * Formats are recognised from the bytes: JPEG, PNG, TIFF (every page), BMP, GIF (every frame), WebP,
 * JPEG 2000 (JP2 and J2K codestream), PBM/PGM/PPM. Bilevel images become 1-bit DIBs whose two-entry table
 * keeps the file's black/white order, grey images 8-bit DIBs with a 256-grey table, palette images 4- or
 * 8-bit DIBs with the palette, all others 24-bit BGR. Alpha is composited onto white. A JPEG's picture
 * is turned upright by its EXIF orientation (orientations 5 to 8 swap width, height and resolutions). The
 * reduced-resolution copies (thumbnails) and transparency masks of a TIFF are not images of their own.
 * Profiles are read from JPEG APP2, PNG iCCP, TIFF, WebP ICCP, JP2 colour boxes and BMP V5 headers; a
 * CMYK JPEG with a CMYK profile is converted to sRGB through it (LittleCMS, relative colorimetric with
 * black point compensation). */

/* Decodes the file at utf8Path and hands every image to receiver, in order.
 * userData: passed to the three callbacks. onImageCount: may be null; called once with the number of
 * images before the first one. receiver: required; called once per image with a packed DIB.
 * onImageDone: may be null; called with the image's index after each image. reserved: not read (may be
 * null). */
KIMG_API int loadMultiImage(const char* utf8Path, void* userData, KimgImageCountCallback onImageCount,
                            KimgWriteCallback receiver, KimgImageDoneCallback onImageDone, int* reserved);

/* The same for encoded bytes in memory (bytes: size bytes, not kept). */
KIMG_API int loadMultiImageFromMem(const unsigned char* bytes, size_t size, void* userData,
                                   KimgImageCountCallback onImageCount, KimgWriteCallback receiver,
                                   KimgImageDoneCallback onImageDone, int* reserved);

/* Decodes the first image of the bytes into one buffer obtained from allocator, stored in *outDib with
 * its length in *outDibSize. reserved1 and reserved2 are not read (pass 0). On failure *outDib is null
 * and *outDibSize 0; a buffer already obtained from the allocator is then not freed by this library. */
KIMG_API int loadOnepageImageFromMem(const unsigned char* bytes, size_t size, int reserved1, int reserved2,
                                     KimgAllocator allocator, void** outDib, size_t* outDibSize);

/* ---- Metadata ---- */

/* Stores one of the KIMG_FORMAT_* codes in *outFormat (KIMG_FORMAT_UNKNOWN when nothing matches; the
 * function still returns 0 then). */
KIMG_API int kestrFindMemoryFormatStream(const unsigned char* bytes, size_t size, int* outFormat);

/* For JPEG bytes: *outHasExif is 1 when an APP1 "Exif" segment precedes the image data, else 0.
 * Returns KIMG_ERR_UNSUPPORTED when the bytes are not JPEG. */
KIMG_API int IfJPEGHaveExifInfo(const unsigned char* bytes, size_t size, int* outHasExif);

/* For JPEG bytes: *outOrientation is the EXIF orientation 1..8, or 1 when the file has none or an
 * invalid one. reserved1..3 are not read (pass null). */
KIMG_API int GetJPEGExifData(const unsigned char* bytes, size_t size, void* reserved1, void* reserved2,
                             void* reserved3, int* outOrientation);

/* For JPEG bytes: size from the frame header, bits per pixel (8 x components: 8 grey, 24 colour, 32
 * CMYK), resolution in dots per inch from JFIF or else EXIF (0 when none). *outIsProgressive is 1 for a
 * progressive JPEG. Every out pointer may be null. Returns what CheckJPEGStructure returns, and
 * KIMG_ERR_CORRUPT when libjpeg finds the coded data damaged: the whole of it is decoded (at an eighth
 * of the size, a few milliseconds a megabyte). */
KIMG_API int GetJPEGMetaData(const unsigned char* bytes, size_t size, int* outWidth, int* outHeight,
                             int* outBitsPerPixel, int* outXDpi, int* outYDpi, int* outIsProgressive);

/* For JPEG bytes that may be embedded as they are: returns non-zero when they are not a JPEG this library
 * could decode (no frame header, arithmetic coding, lossless, more than 8 bits per sample, or a size
 * outside the limits), and KIMG_ERR_CORRUPT when a reader would stumble over their markers: data that
 * does not go on through every table and scan to an end-of-image marker (a file cut short), tables,
 * frame or scan headers that libjpeg refuses, restart markers out of order. Only the markers are read,
 * at memory speed: damage to the coded data between them goes unseen (readers show it as the decoders
 * do; GetJPEGMetaData finds what libjpeg finds). */
KIMG_API int CheckJPEGStructure(const unsigned char* bytes, size_t size);

/* What the headers of JPEG bytes say, read up to the first scan or to the first bytes that are no
 * well-formed segment, with no check that the image could be decoded: the size and component count of
 * the first frame header, the resolution in dots per inch from the JFIF density when it has a unit, else
 * from EXIF (0 when none), and the EXIF orientation 1..8 (1 when none or invalid). */
typedef struct KimgJpegHeaders {
    int width, height;
    int components; /* 1 grey, 3 colour, 4 CMYK, or whatever else the frame header says */
    double xDpi, yDpi;
    int orientation;
} KimgJpegHeaders;

/* Fills *outHeaders. With an allocator, the ICC profile of the APP2 segments goes into a buffer from it
 * (*outProfile, *outProfileSize); both are null and 0 when there is no profile or a chunk of it is
 * missing. allocator, outProfile and outProfileSize may all be null. Returns KIMG_ERR_UNSUPPORTED when
 * the bytes are not JPEG and KIMG_ERR_CORRUPT when no frame header comes before the end of the headers. */
KIMG_API int GetJPEGHeaders(const unsigned char* bytes, size_t size, KimgJpegHeaders* outHeaders,
                            KimgAllocator allocator, void** outProfile, size_t* outProfileSize);

/* Why the last call of this thread that returned failed ("JPEG: arithmetic coding is not supported",
 * "GIF: Data is not in GIF format", "40000 x 40000 pixels, over the pixel limit ..."), or the damage it got
 * over while decoding ("JPEG: damaged data decoded as far as it goes (...)"); empty when it had nothing to
 * say. Messages name the format first. The text stays valid until the thread's next call. Calls made
 * inside a callback keep their own messages: a loader's message is still its own when it returns. */
KIMG_API const char* kimgLastMessage(void);

/* ---- Encoding ----
 * dib/dibSize: a packed DIB with a 40-byte header (or a V4 or V5 one), uncompressed, 1, 4, 8, 24 or 32
 * bits per pixel, rows bottom-up (positive height) or top-down (negative height). The writer is called
 * once with the whole result. An ICC profile that a V5 header embeds goes into the JPEG (APP2), JPEG 2000
 * (colour box) and LZW or Deflate TIFF output when it describes the colours written. */

/* JPEG. quality 1..100, or -1 for 75. Grey DIBs (a table of greys) give a one-component JPEG, others a
 * YCbCr 4:2:0 JPEG. The JFIF density is the DIB's resolution in dots per inch. */
KIMG_API int SaveDIBtoJPEG(const unsigned char* dib, size_t dibSize, int quality, void* userData,
                           KimgWriteCallback writer);

/* JPEG 2000 in a JP2 file with a colour box (sRGB or greyscale). quality 0..100, or -1 for 40; 100 is
 * lossless (reversible 5/3 wavelet), lower values give higher compression ratios. */
KIMG_API int SaveDIBtoJP2(const unsigned char* dib, size_t dibSize, int quality, void* userData,
                          KimgWriteCallback writer);

/* A one-page, single-strip TIFF. selector 8: CCITT Group 4 (1-bit DIBs only); 9: LZW; 10: Deflate.
 * LZW and Deflate use horizontal differencing (predictor 2) for 8-bit grey and 24-bit colour. Palette
 * DIBs with colours become palette TIFFs; bilevel and grey DIBs MinIsWhite or MinIsBlack so that the
 * colours stay right. reserved is not read (pass 0). */
KIMG_API int SaveDIBtoOnePageTiff(const unsigned char* dib, size_t dibSize, int selector, int reserved,
                                  void* userData, KimgWriteCallback writer);

/* Options of the JBIG2 encoders (bits, or-ed). */
enum {
    /* Perceptually lossless: a glyph whose shape differs from its class's symbol by edge noise only is
     * placed as the symbol. Two shapes pass for each other only when every differing pixel lies within a
     * pixel of both edges, few pixels differ, and holes, strokes and size agree, so no character is
     * drawn for another; other glyphs and everything else still decode to their own pixels. */
    KIMG_JBIG2_PERCEPTUAL = 1
};

/* JBIG2 of a 1-bit DIB in the embedded form of a PDF JBIG2Decode stream without globals, every segment
 * of page 1, arithmetic coding with template 0 and the nominal adaptive pixels throughout: a page
 * information segment; then, when glyph shapes repeat, a symbol dictionary of one bitmap per shape and
 * an immediate text region placing the glyphs, each refined from its symbol to its own pixels where it
 * differs (refinement template 0); then an immediate lossless generic region (with typical prediction)
 * holding every other pixel; or the page as one such generic region when that is smaller. options 0 (what
 * callers of the interface pass) is lossless: the decoded page equals the input; KIMG_JBIG2_PERCEPTUAL allows
 * what that option says. The darker colour of the DIB's table is coded as 1 (black). */
KIMG_API int SaveDIBToJbig2(const unsigned char* dib, size_t dibSize, int options, void* userData,
                            KimgWriteCallback writer);

/* The same for bare 1-bit rows: rows holds height rows of bytesPerRow bytes, top row first, most
 * significant bit first, 1 = black. bytesPerRow must be at least (width + 7) / 8. reserved is not read
 * (pass 1); options as for SaveDIBToJbig2 (0 is lossless). xDpi / yDpi: the resolution (0 when
 * unknown). */
KIMG_API int SaveBWImageToJBig2(const unsigned char* rows, int width, int height, int bytesPerRow,
                                int reserved, int options, int xDpi, int yDpi, void* userData,
                                KimgWriteCallback writer);

/* A grey copy of a 24- or 32-bit DIB (ITU-R BT.601 luma) at bitDepth 8, 4 or 1 (1: threshold at half
 * grey, table black then white), in one buffer from allocator stored in *outDib, its length in
 * *outDibSize. reserved is not read (pass 0). On failure *outDib stays null. */
KIMG_API int DIBChangeBitDepth(const unsigned char* dib, size_t dibSize, KimgAllocator allocator,
                               void** outDib, size_t* outDibSize, int bitDepth, int reserved);

#ifdef __cplusplus
}
#endif

#endif /* KESTRELIMAGE_H */
