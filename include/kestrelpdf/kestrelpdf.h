/*
 * kestrelpdf: writes PDF files from images, text, paths, watermarks and annotations,
 * and reads, renders, merges and splits existing PDF files.
 *
 * The interface is plain C (C99 or C++); every function is declared below with what it does
 * with each argument and which result codes it returns when.
 *
 * Results: functions that can fail return an int result code (PDF_OK, PDF_ERR_* below;
 * PdfResultText gives a short text for each). Functions that create an object return its handle,
 * or null; those with an int* result argument store the reason there (the pointer may be null).
 * No exception leaves the library.
 *
 * Units and numbering: lengths and positions are PDF points (1/72 inch) in the page's own
 * coordinates: origin at the lower-left corner of the media box, y upwards. Angles are degrees,
 * positive clockwise. Colours in JSON are [R, G, B] of integers 0..255; drawing items (text, paths,
 * images) take a fourth value, the opacity (255 opaque; ignored for PDF/A-1 output). Page
 * numbers given to and by this interface are 0-based page indices, except the %d of an output
 * file pattern, which is the 1-based page number. PDF versions are the version times ten (17 is
 * PDF 1.7).
 *
 * Handles: every handle (PdfWriter, PdfPage, PdfWatermark, PdfWatermarkForm, PdfReaderDocument)
 * is made and destroyed by the library through the paired functions named at its type. A handle
 * that was destroyed, is of another kind or belongs to another writer is refused with
 * PDF_ERR_INVALID_ARGUMENT (null from functions returning a handle, nothing from void ones) and
 * nothing is touched; only a new object that reuses a destroyed one's address cannot be told from
 * it. What each function does with a null handle is said at the function.
 *
 * Strings and buffers passed in: strings are NUL-terminated UTF-8 (JSON texts, paths, passwords,
 * font names); they, and byte buffers, are only read during the call and may be freed when it
 * returns, with one exception: font bytes (AddTextToPage, RegisterFontFromFileStream,
 * SetTextWatermark) are used in place and must stay valid and unchanged until ReleasePdf.
 * Strings and bytes the library hands to a host callback are valid only while that callback runs;
 * copy what you keep. A buffer the host allocates through a BufferAllocator belongs to the
 * library from then on and is freed by it.
 *
 * JSON: a value of the wrong type is ignored (the default stays), unknown keys are ignored. A
 * number beyond 2^24 (16777216) in magnitude in a drawing item, a watermark or an annotation
 * refuses the whole item (PDF_ERR_INVALID_ARGUMENT; an annotation is left out). Malformed UTF-8 in a
 * text becomes U+FFFD. The JSON reference (docs/json/ in the sources) describes every key; the
 * lists below name them.
 *
 * Threads: a writer, with its pages and watermarks, and a reader document are each used by one
 * thread at a time. Different writers and reader documents, and the reading functions, may run on
 * different threads at the same time. Callbacks run on the thread that called the library, before
 * the call returns. Three coders use worker threads inside a call, and they have ended when the call
 * returns: JPEG coding of an image of more than one stripe (about 256 rows; up to four threads, one
 * per stripe), and JPEG 2000 coding and decoding (the layered-page background too). A call keeps at
 * most as many threads busy as the CPUs the calling thread may run on (its affinity), fewer under a
 * cgroup CPU quota (cpu.max), and at most the environment variable KPDF_THREADS when it holds a
 * positive number (read at each call; OPJ_NUM_THREADS is not followed). With one thread allowed
 * nothing is started, and JPEG images are coded in one piece instead of stripes (the same pixels,
 * other bytes). docs/json/configuration.md lists the places ("Threads").
 *
 * Logging (process-wide): the log callback of the init functions and the engine's log file
 * settings are shared by every writer of the process and stay after the writer is released;
 * see PDFInitFromJsonString.
 *
 * Reproducible output: when the environment variable SOURCE_DATE_EPOCH holds a count of seconds
 * since 1970-01-01 00:00:00 UTC (decimal digits only, at most 253402300799, as `date +%s` prints it)
 * at the time a writer is created, the same calls with the same inputs give byte-identical files,
 * whether written to a file or kept in memory:
 * - every date the writer would take from the clock is that second in UTC: the /Info CreationDate
 *   and ModDate that the configuration leaves out, and the XMP dates that follow them (dates the
 *   configuration gives are written as given);
 * - the file identifier (/ID, written for archival and encrypted output) and the XMP document and
 *   instance IDs are MD5 digests of the bytes written before them and of the document information,
 *   instead of the clock and the output path. An encrypted document's /ID is fixed when its first
 *   object is written (the keys depend on it): it is the digest of the file header, the document
 *   information and the time, so documents that differ in their information differ in their keys;
 * - AES encryption vectors are derived from the document key and a count instead of drawn at random.
 * JPEG images coded with one thread allowed differ from those coded with more (see Threads); any
 * number of threads above one gives the same bytes.
 * Encryption under SOURCE_DATE_EPOCH is therefore deterministic: two documents with the same
 * settings, passwords, information and time share their keys (and AES vectors). Give each document its own
 * information, or do not set the variable, when many documents are protected with one password.
 * Any other value of the variable is ignored (the clock is used) and reported through the log
 * callback. The reading, merging and splitting functions write no time of their own, and no
 * identifier but one made from the content (the linearized and object-stream files of
 * PDFCore_WriteDocument): their outputs are as reproducible as their inputs.
 */
#ifndef KESTRELPDF_KESTRELPDF_H
#define KESTRELPDF_KESTRELPDF_H

#include <kestrelpdf/version.h>

#include <stddef.h>

/* KESTRELPDF_BUILDING is defined while the library itself is compiled. */
#if defined(_WIN32)
#if defined(KESTRELPDF_BUILDING)
#define KPDF_API __declspec(dllexport)
#else
#define KPDF_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define KPDF_API __attribute__((visibility("default")))
#else
#define KPDF_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- handles ---- */
/* One PDF being written: PDFInitFromJsonString or PDFInitForFileFromJsonString to ReleasePdf. */
typedef struct PdfWriter PdfWriter;
/* One page being filled: AddPdfPage to EndWritePdfPage. */
typedef struct PdfPage PdfPage;
/* A watermark the host holds: NewImageWatermark to FreeWatermarkAndFormXObject. */
typedef struct PdfWatermark PdfWatermark;
/* The form XObject made from a watermark: NewWatermarkFormXObject to FreeWatermarkAndFormXObject. */
typedef struct PdfWatermarkForm PdfWatermarkForm;
/* A document assembled from pages of existing PDFs: PDFCore_Init to PDFCore_Destroy. */
typedef struct PdfReaderDocument PdfReaderDocument;

/* ---- result codes ---- */
enum {
    PDF_OK = 0,
    PDF_ERR_NO_MEMORY = 1,        /* no memory, or an input file too large to be read whole */
    PDF_ERR_INVALID_ARGUMENT = 4, /* a required handle or argument is null or out of range, or the
                                     writer's document is already finished */
    PDF_ERR_IMAGE_LOAD = 101,     /* an image could not be decoded */
    PDF_ERR_FILE_OPEN = 411,      /* an input file could not be opened for reading */
    PDF_ERR_WRITER = 601,         /* the PDF could not be written (output, page, watermark, finishing) */
    PDF_ERR_BIT_DEPTH = 602,      /* the compression does not suit the bit depth (never returned: the
                                     automatic choice takes over) */
    PDF_ERR_PDF_VERSION = 603,    /* the compression needs a later PDF version (never returned) */
    PDF_ERR_ENCODE = 604,         /* an image could not be encoded */
    PDF_ERR_COMPRESSION = 605,    /* an unknown compression code (never returned) */
    PDF_ERR_ANNOTATION = 607,     /* an annotation was refused (never returned by AddAnnotationToPage) */
    PDF_ERR_FONT = 608,           /* no font could be had for a text */
    PDF_ERR_COLOUR_CLUSTER = 701, /* the colour-clustering compressor could not be loaded or failed;
                                     GetColourClusterErrorString says why */
    /* codes of the reading, merging and splitting functions */
    PDF_ERR_READ_DAMAGED = 801,    /* not a PDF, or damaged beyond repair */
    PDF_ERR_READ_PASSWORD = 802,   /* a password is needed, or the password is wrong */
    PDF_ERR_READ_PAGE_RANGE = 803, /* a page index outside the document */
    PDF_ERR_READ_RENDER = 804,     /* a page could not be rendered */
    PDF_ERR_READ_WRITE = 805,      /* the output could not be written */
    PDF_ERR_READ_UNSUPPORTED = 806 /* a request this build does not support */
};

/* A short English text for a result code ("unknown result code" for any other value); a static
 * string, never null. */
static inline const char* PdfResultText(int result) {
    switch (result) {
    case PDF_OK:
        return "success";
    case PDF_ERR_NO_MEMORY:
        return "not enough memory";
    case PDF_ERR_INVALID_ARGUMENT:
        return "invalid argument";
    case PDF_ERR_IMAGE_LOAD:
        return "the image cannot be decoded";
    case PDF_ERR_FILE_OPEN:
        return "the file cannot be opened";
    case PDF_ERR_WRITER:
        return "the PDF could not be written";
    case PDF_ERR_BIT_DEPTH:
        return "the bit depth does not suit the compression";
    case PDF_ERR_PDF_VERSION:
        return "the PDF version is too low for the compression";
    case PDF_ERR_ENCODE:
        return "the image could not be encoded";
    case PDF_ERR_COMPRESSION:
        return "unknown compression";
    case PDF_ERR_ANNOTATION:
        return "the annotation is not valid";
    case PDF_ERR_FONT:
        return "no font could be found";
    case PDF_ERR_COLOUR_CLUSTER:
        return "the colour-clustering compressor failed";
    case PDF_ERR_READ_DAMAGED:
        return "not a PDF, or damaged beyond repair";
    case PDF_ERR_READ_PASSWORD:
        return "a password is needed, or the password is wrong";
    case PDF_ERR_READ_PAGE_RANGE:
        return "page out of range";
    case PDF_ERR_READ_RENDER:
        return "the page could not be rendered";
    case PDF_ERR_READ_WRITE:
        return "the output could not be written";
    case PDF_ERR_READ_UNSUPPORTED:
        return "not supported";
    default:
        return "unknown result code";
    }
}

/* ---- compression codes ----
 * The compression argument of AddDIBToPage and AddImageToPage, and the "compression" key of the
 * configuration (used by the CreatePageFromImage... functions). A code that does not suit the
 * image's bit depth or the document's PDF version, and any other value, is silently replaced by
 * PDF_COMPRESSION_AUTO. The configuration key also takes 1 for CCITT G4 and 4 for JBIG2, but not
 * PDF_COMPRESSION_FLATE (archival output turns LZW into Flate). */
enum {
    PDF_COMPRESSION_AUTO = 0,     /* by image: 1 bit JBIG2 (CCITT G4 below PDF 1.4, or when JBIG2
                                     fails); 8-bit grey, 24 and 32 bits JPEG (quality 80 unless
                                     configured); 4-bit images and 8-bit colour palettes LZW, Flate
                                     for archival output */
    PDF_COMPRESSION_CCITT_G4 = 2, /* 1-bit images */
    PDF_COMPRESSION_LZW = 3,      /* lossless, any depth; Flate for archival output (PDF/A has no LZW) */
    PDF_COMPRESSION_JPEG = 5,     /* 8-bit grey, 24- and 32-bit images */
    PDF_COMPRESSION_JPEG2000 = 6, /* 8 bits and more; PDF 1.5 and later */
    PDF_COMPRESSION_JBIG2 = 7,    /* 1-bit images, lossless; PDF 1.4 and later */
    PDF_COMPRESSION_FLATE = 8     /* lossless, any depth */
};

/* ---- pixel formats of rendered pages (the pixelFormat of the ReadPdfPage... functions) ----
 * Pages come as packed DIBs: a 40-byte BITMAPINFOHEADER, for 1 and 8 bits a colour table (black
 * and white; 256 greys), then the rows bottom-up, each padded to 4 bytes; the resolution is in
 * pixels per metre. Such a DIB can be handed straight back to CreatePageFromImageDIB. */
enum {
    PDF_PIXEL_FORMAT_BILEVEL = 1, /* 1 bit, grey threshold at 50% */
    PDF_PIXEL_FORMAT_GREY = 8,
    PDF_PIXEL_FORMAT_BGR = 24,
    PDF_PIXEL_FORMAT_BGRA = 32 /* opaque: the page is painted on white paper */
};

/* ---- kind flags of GetPdfType ---- */
enum {
    PDF_KIND_TEXT = 0x01,           /* some page shows or hides text */
    PDF_KIND_IMAGES = 0x02,         /* some page paints an image */
    PDF_KIND_SCAN = 0x04,           /* every page is one page-sized image with no visible text */
    PDF_KIND_INVISIBLE_TEXT = 0x08, /* text in render mode 3 (an OCR layer) */
    PDF_KIND_ENCRYPTED = 0x10,
    PDF_KIND_PDFA = 0x20, /* the XMP metadata declares a PDF/A part */
    PDF_KIND_ANNOTATIONS = 0x40,
    PDF_KIND_FORM_FIELDS = 0x80
};

/* ---- write flags of PDFCore_WriteDocument ---- */
enum {
    PDF_WRITE_LINEARIZE = 0x01,     /* a linearized ("fast web view") file */
    PDF_WRITE_OBJECT_STREAMS = 0x02 /* objects packed into object streams (PDF 1.5 at least) */
};

/* ---- host callbacks of the writer ---- */

/* Diagnostics: a printf-style format and its values; the host formats (and keeps) the message.
 * Messages are advisory; some end in a line feed, some do not. */
typedef void (*LogCallback)(const char* format, ...);
/* The finished PDF of GetPdfStream: length bytes, valid only during the call. */
typedef void (*StreamCallback)(void* userData, const unsigned char* bytes, size_t length);
/* The library's allocator, handed to the host's source callbacks: stores a new buffer of size bytes
 * (at least one) in *buffer and returns PDF_OK; PDF_ERR_NO_MEMORY when there is no memory,
 * PDF_ERR_INVALID_ARGUMENT when buffer is null. The buffer belongs to the library: the host fills
 * it and must not free it. */
typedef int (*BufferAllocator)(void** buffer, size_t size);
/* Supplies image index (0 to count - 1) of a CreatePageFromImage... call: allocates *buffer through
 * allocator, fills it and sets *size. Returning non-zero stops the loop and becomes the function's
 * result; leaving *buffer null ends the loop with PDF_OK. */
typedef int (*ImageSourceCallback)(void* userData, void** buffer, size_t* size, BufferAllocator allocator,
                                   unsigned int count, unsigned int index);

/* ---- writer lifecycle ----
 * Calling order: an init function; optionally a writer-wide watermark (SetTextWatermark,
 * SetImageWatermark) and fonts (RegisterFontFromFileStream); pages, either made whole by the
 * CreatePageFromImage... functions or one at a time (AddPdfPage, drawing functions,
 * EndWritePdfPage); then EndPdfFile (file output) or GetPdfStream (memory output), which finish the
 * document; ReleasePdf in every case, also after a failure. After the document is finished, every
 * function that would add to it returns PDF_ERR_INVALID_ARGUMENT. */

/* Creates a writer that keeps the PDF in memory (GetPdfStream hands it over).
 * configJson: the configuration, or null. Keys: "version" (PDF version, number 10..17 or text
 * "1.0".."1.7"; default 15), "compression" (see PDF_COMPRESSION_*), "quality" (0..100, JPEG and
 * JPEG 2000), "pageType" (page size of image pages: 2 A4, 3 A4 landscape, 4 A3, 5 A3 landscape,
 * 6 letter, 7 letter landscape, 8 legal, 9 legal landscape, 1 "pageWidth" x "pageHeight" in points;
 * otherwise each page takes its image's size), "defaultResolution" (1..65535 dpi, default 300: the
 * resolution of images that give none), "jpegMode" (0..2, see AddImageToPage),
 * "docCompressor" (colour clustering of image pages: "enabled", "sensitivity", "compressLevel",
 * "backgroundCompression", "bwCompression", "jpegQuality", "jp2kQuality"), "createOptions"
 * ("compressStreams", "embedFonts"), "encryptOptions" ("enabled", "userPassword", "ownerPassword",
 * "userPermissionFlags"), "logOptions" ("useLog", "startWithBOM", "logFileLocation"),
 * "pdfOutputType" (1..4: archival output PDF/A-1a, -1b, -2a, -2b, with fonts embedded and no
 * encryption), and the document information "title", "author", "subject", "keyWords", "creator",
 * "producer", "creationDate" and "modifiedDate" (PDF dates "D:YYYYMMDDHHmmSS+HH'mm'"; the current
 * time when left out, none for a text without "D:") and "systemFontPath" (folders searched for
 * fonts). Null or an empty text means every default, and no information dictionary. Any other text
 * must be one JSON object that can be followed: text that is not, encryption asked of archival
 * output, and a password with a character PDFDocEncoding cannot hold give no writer
 * (PDF_ERR_INVALID_ARGUMENT, the reason in the log).
 * log: the library-wide log callback, or null. It is process-wide and sticky: a non-null callback
 * replaces the one installed before for every writer of the process, a null one keeps it, and
 * ReleasePdf does not remove it. The library calls it while holding a lock: it may be called from
 * several threads, one call at a time, and it must not call back into the library (a call that logs,
 * or an init call, would wait for that lock for ever). The engine's log file ("logOptions") is process-wide
 * as well: the settings of the writer created last apply to the engine messages of all writers. result: may
 * be null; receives PDF_OK, or the reason when null is returned: PDF_ERR_INVALID_ARGUMENT for a configuration
 * refused, PDF_ERR_NO_MEMORY, or PDF_ERR_WRITER when the document could not be started. Returns the writer,
 * or null; a null writer needs no ReleasePdf. */
KPDF_API PdfWriter* PDFInitFromJsonString(const char* configJson, LogCallback log, int* result);

/* Creates a writer that writes the PDF to outputPath (UTF-8). The document goes to a temporary file in
 * the same folder, which EndPdfFile puts in place of outputPath once it is complete (an existing file
 * keeps its mode; a symbolic link is followed and stays; a device or FIFO is written in place): until
 * then, and when finishing fails or the writer is released unfinished, outputPath stays as it was.
 * configJson, log and result as for PDFInitFromJsonString; result gets PDF_ERR_INVALID_ARGUMENT for a
 * null outputPath and PDF_ERR_WRITER when outputPath cannot be written (a folder, a read-only file, a
 * missing folder). A writer marked as failed (a page of CreatePageFromImage... failed, EndPdfFile
 * called again) removes at ReleasePdf the file it put in place, while outputPath still names that
 * file. */
KPDF_API PdfWriter* PDFInitForFileFromJsonString(const char* configJson, const char* outputPath,
                                                 LogCallback log, int* result);

/* Finishes the document (fonts, page tree, catalog, information, cross-reference table, trailer)
 * and puts a file output in place of its path. For a memory writer the bytes then stay in memory
 * until ReleasePdf, but GetPdfStream can no longer hand them over: use GetPdfStream alone for memory
 * output.
 * Returns PDF_OK; PDF_ERR_INVALID_ARGUMENT for a null writer or one whose document is already
 * finished (which also marks the writer as failed, so ReleasePdf removes its file); PDF_ERR_WRITER
 * when finishing or writing failed (the writer is marked as failed; the path stays as it was). */
KPDF_API int EndPdfFile(PdfWriter* writer);

/* Finishes the document of a memory writer and hands all its bytes to callback (userData passed on),
 * once, before returning; callback may be null (the document is still finished).
 * Returns PDF_OK; PDF_ERR_INVALID_ARGUMENT for a null writer or a finished document (callback not
 * called); PDF_ERR_WRITER when finishing failed, or for a file writer (its document is finished and
 * the file complete, but there are no bytes to hand over). */
KPDF_API int GetPdfStream(PdfWriter* writer, StreamCallback callback, void* userData);

/* Frees the writer and the pages, watermarks and forms it made that were not given back (with its
 * memory output and writer-wide watermark); removes the file output of a writer marked as failed.
 * Null, and a handle already released, are ignored. A document that was not finished is not finished
 * here: it is dropped, and a file writer's path stays as it was. */
KPDF_API void ReleasePdf(PdfWriter* writer);

/* ---- pages and images ---- */

/* Starts a page of width x height points (media box 0 0 width height). The page becomes part of the
 * document only through EndWritePdfPage, which also frees it. A side above 14400 points (PDF's limit)
 * gives a page written with /UserUnit: its boxes, drawing and annotations are scaled down by it, and
 * the host keeps drawing in points.
 * Returns the page, or null for a null writer, no memory, or a side that is not a number above 0 and
 * at most 2^24 (16777216) points (NaN, infinite, 0, negative, too large). */
KPDF_API PdfPage* AddPdfPage(PdfWriter* writer, double width, double height);

/* Writes the page and destroys the handle, whatever the result; a null writer destroys it too and
 * gives PDF_ERR_INVALID_ARGUMENT. A null page gives PDF_OK; another writer's page gives
 * PDF_ERR_INVALID_ARGUMENT and stays that writer's. (The page's content streams, images and
 * annotations were written when they were drawn; this writes the page object.)
 * Returns PDF_OK; PDF_ERR_INVALID_ARGUMENT as said, and when the writer's document is finished;
 * PDF_ERR_WRITER when the page could not be written. */
KPDF_API int EndWritePdfPage(PdfWriter* writer, PdfPage* page);

/* Sets the page's /Rotate to degrees (clockwise); a value that is not a multiple of 90 writes 0.
 * Returns PDF_OK, or PDF_ERR_INVALID_ARGUMENT when writer or page is null. */
KPDF_API int SetPdfPageRotate(PdfWriter* writer, PdfPage* page, int degrees);

/* Draws a bitmap on the page.
 * placementJson: {"position": [x, y], "imageWidth": w, "imageHeight": h, "rotate": degrees,
 * "blendMode": name, "fillColor": [R, G, B, opacity]}: the image fills the w x h box whose lower-left
 * corner is at x, y (points), turned about that corner; must be JSON.
 * dib, dibSize: a packed DIB in memory (40-byte BITMAPINFOHEADER, colour table, rows; 1, 4, 8, 24 or
 * 32 bits), read during the call only.
 * compression: a PDF_COMPRESSION_* code for this image.
 * Returns PDF_OK; PDF_ERR_INVALID_ARGUMENT for a null writer or page, placement text that is not
 * JSON, or a finished document; PDF_ERR_IMAGE_LOAD when the bytes are not a DIB this library reads
 * (null, negative size); PDF_ERR_ENCODE when encoding failed; PDF_ERR_WRITER when writing failed. */
KPDF_API int AddDIBToPage(PdfWriter* writer, PdfPage* page, const char* placementJson,
                          const unsigned char* dib, int dibSize, int compression);

/* Draws an encoded image (JPEG, PNG, TIFF, BMP, GIF, WebP, JPEG 2000, PNM: the first page or frame)
 * on the page, placed as by AddDIBToPage. A JPEG whose structure is intact (not cut short) is
 * embedded as it is, without decoding, when the writer's configured "compression" is 0 or 5 and its
 * "jpegMode" is 0 (JPEGs without EXIF data) or 1 (every JPEG, turned upright by its EXIF
 * orientation); otherwise, and for every other format, the image is decoded and encoded with
 * compression (a PDF_COMPRESSION_* code). Why an image cannot be decoded goes to the log callback.
 * bytes, size: the encoded image, read during the call only.
 * Returns as AddDIBToPage; PDF_ERR_IMAGE_LOAD when bytes is null, size is 0 or the image cannot be
 * decoded. */
KPDF_API int AddImageToPage(PdfWriter* writer, PdfPage* page, const char* placementJson,
                            const unsigned char* bytes, size_t size, int compression);

/* Makes and writes one page per bitmap: source is called for index 0 to count - 1 and supplies a
 * packed DIB each time. Each page takes the configured page size ("pageType") with the image fitted
 * and centred, or the image's own size at its resolution; it is encoded with the configured
 * "compression" (or split by the colour-clustering compressor when "docCompressor" is enabled) and
 * gets the writer-wide watermark. userData is passed to source unchanged. A page whose image cannot
 * be drawn, whose watermark cannot be painted or which cannot be written is logged through the log
 * callback and left out; the loop goes on.
 * Returns PDF_OK (also for count 0, and when source leaves the buffer null, which ends the loop);
 * PDF_ERR_INVALID_ARGUMENT for a null writer or source, or a finished document; a non-zero result of
 * source, unchanged; PDF_ERR_IMAGE_LOAD for a bitmap this library does not read;
 * PDF_ERR_ENCODE, PDF_ERR_COLOUR_CLUSTER, PDF_ERR_NO_MEMORY or PDF_ERR_WRITER when a page fails.
 * A failing page (but not a non-zero result of source) marks the writer as failed, so ReleasePdf
 * deletes a file output; pages written before stay in the document. */
KPDF_API int CreatePageFromImageDIB(PdfWriter* writer, void* userData, unsigned int count,
                                    ImageSourceCallback source);

/* As CreatePageFromImageDIB, with source supplying a NUL-terminated UTF-8 path of an image file
 * each time; every page of a multi-page file (TIFF, GIF) becomes a page. An image that cannot be
 * loaded returns PDF_ERR_IMAGE_LOAD (logged with the path) without marking the writer. Each page
 * made of a file is logged as "Image N of M of the file done" (N from 1, M the file's image count),
 * for hosts that show progress by pages. */
KPDF_API int CreatePageFromImageFile(PdfWriter* writer, void* userData, unsigned int count,
                                     ImageSourceCallback source);

/* As CreatePageFromImageFile, with source supplying the encoded image bytes themselves. */
KPDF_API int CreatePageFromImageFileStream(PdfWriter* writer, void* userData, unsigned int count,
                                           ImageSourceCallback source);

/* The text of the writer's last colour-clustering failure; empty when there was none, and for a
 * null or released writer. Never null; owned by the writer, valid until its next clustered page or
 * ReleasePdf. */
KPDF_API const char* GetColourClusterErrorString(PdfWriter* writer);

/* ---- page content and fonts ----
 * Fonts are cached per writer under their name: the first request for a name decides for the
 * writer's whole life (bytes given with a later request for the same name are not looked at, and a
 * name that failed stays failed). A font is looked for in this order: the cache, the bytes given,
 * the system's fonts by that name (and the configured "systemFontPath" folders). */

/* Draws a text item on the page.
 * textJson: {"text": UTF-8, "position": [x, y] (start of the baseline, points), "fontSize",
 * "rotate", "charSpace", "wordSpace", "renderMode" (0..7), "strokeColor", "fillColor", "lineWidth",
 * "blendMode"}; must be JSON.
 * fontBytes, fontSize: a TrueType, OpenType, CFF or Type 1 font program used in place (it must stay
 * valid until ReleasePdf), or null/0 to use a registered or system font; fontName: the name it is
 * cached and looked up under, required.
 * Returns PDF_OK; PDF_ERR_INVALID_ARGUMENT for a null writer, page or fontName, text that is not
 * JSON, or a finished document; PDF_ERR_FONT when no font can be had; PDF_ERR_WRITER when writing
 * failed. */
KPDF_API int AddTextToPage(PdfWriter* writer, PdfPage* page, const char* textJson,
                           const unsigned char* fontBytes, size_t fontSize, const char* fontName);

/* Draws a path on the page.
 * pathJson: {"segments": [[x, y, type, close], ...] (type 2 moves to x, y, 0 draws a line, 1 is a
 * control or end point of a cubic curve taken three at a time; close ends the subpath), "isStroke",
 * "fillType", "lineWidth", "lineCap", "lineJoin", "miterLimit", "dashArray", "dashPhase",
 * "strokeColor", "fillColor", "rotate", "blendMode"}; must be JSON.
 * Returns PDF_OK; PDF_ERR_INVALID_ARGUMENT for a null writer or page, text that is not JSON, or a
 * finished document; PDF_ERR_WRITER when writing failed. */
KPDF_API int AddPathToPage(PdfWriter* writer, PdfPage* page, const char* pathJson);

/* Loads a font program from memory into the writer's cache under fontName, for later text items,
 * watermarks and annotations of that name. fontBytes are used in place and must stay valid until
 * ReleasePdf.
 * Returns PDF_OK (also when a font of that name is already cached: these bytes are not looked at);
 * PDF_ERR_INVALID_ARGUMENT for a null writer,
 * fontBytes or fontName, or a finished document; PDF_ERR_WRITER when the bytes are not a font this
 * library can use (or, with fonts embedded, cannot embed). */
KPDF_API int RegisterFontFromFileStream(PdfWriter* writer, const unsigned char* fontBytes, size_t fontSize,
                                        const char* fontName);

/* ---- watermarks ----
 * A writer-wide watermark (SetTextWatermark, SetImageWatermark) is painted on every page the
 * CreatePageFromImage... functions make afterwards. Pages of AddPdfPage get a watermark only through
 * AddImageWatermarkToPage. Watermark JSON: "positionType" (0, the default: the lower-left corner at
 * "xpos", "ypos"; any other value: centred on the page), "rotate", "opacity" (0..1; ignored for PDF/A-1
 * output), "color" ([R, G, B]); for text "content" and "fontSize"; for images "imageWidth" and
 * "imageHeight" (points). */

/* Sets a text watermark. The previous writer-wide watermark is dropped first, whatever becomes of the
 * new one (but not for a null writer or fontName, or a finished document).
 * json: must be a JSON object with a "content" text, otherwise no watermark is set and PDF_OK is
 * returned. fontBytes, fontSize, fontName: as for AddTextToPage (fontName required).
 * Returns PDF_OK; PDF_ERR_INVALID_ARGUMENT for a null writer or fontName, a finished document, or a
 * number of json beyond 2^24 (no watermark then); PDF_ERR_FONT when no font can be had. */
KPDF_API int SetTextWatermark(PdfWriter* writer, const char* json, const unsigned char* fontBytes,
                              size_t fontSize, const char* fontName);

/* Sets an image watermark, dropping the previous writer-wide watermark. json: watermark JSON (text
 * that is not a JSON object sets no watermark). imageBytes, imageSize: an encoded image, copied; it
 * is decoded when the first page is painted.
 * Returns PDF_OK; PDF_ERR_INVALID_ARGUMENT for a null writer or imageBytes, a finished document, or a
 * number of json beyond 2^24 (no watermark then). */
KPDF_API int SetImageWatermark(PdfWriter* writer, const char* json, const unsigned char* imageBytes,
                               size_t imageSize);

/* Drops the writer-wide watermark and its form. Returns PDF_OK, or PDF_ERR_INVALID_ARGUMENT for a
 * null writer. */
KPDF_API int RemoveWatermark(PdfWriter* writer);

/* Makes an image watermark the host holds, for AddImageWatermarkToPage. json and the image bytes as
 * for SetImageWatermark (copied). result: may be null; set to PDF_OK first, then
 * PDF_ERR_INVALID_ARGUMENT for a released writer, a null imageBytes, a finished document, or a number
 * of json beyond 2^24.
 * Returns the watermark (free it with FreeWatermarkAndFormXObject), or null: also for a null writer
 * and for json that is not a JSON object, with result PDF_OK. */
KPDF_API PdfWatermark* NewImageWatermark(PdfWriter* writer, const char* json, const unsigned char* imageBytes,
                                         size_t imageSize, int* result);

/* Writes the watermark as a form XObject into the document, so that many pages can paint it without
 * writing the image again. result: may be null; set to PDF_OK first, then PDF_ERR_INVALID_ARGUMENT
 * for a watermark that is not this writer's or a finished document.
 * Returns the form (free it with FreeWatermarkAndFormXObject; use it only with this writer and this
 * watermark), or null: also for a null writer or watermark, and when the form could not be made (the
 * image cannot be decoded), with result PDF_OK. */
KPDF_API PdfWatermarkForm* NewWatermarkFormXObject(PdfWriter* writer, PdfWatermark* watermark, int* result);

/* Paints the watermark on the page, in the box of the page's media box, through form (made by
 * NewWatermarkFormXObject from this watermark), or, when form is null, through a form made for this
 * call.
 * Returns PDF_OK (also when writer, page or watermark is null: nothing is done then);
 * PDF_ERR_INVALID_ARGUMENT for a page, watermark or form that is not this writer's, or a finished
 * document; PDF_ERR_WRITER when the form could not be made or the page's content could not be
 * written. */
KPDF_API int AddImageWatermarkToPage(PdfWriter* writer, PdfPage* page, PdfWatermark* watermark,
                                     PdfWatermarkForm* form);

/* Destroys each of the two that is the writer's own (its own writer's when writer is null). A form
 * already written into the document stays there. */
KPDF_API void FreeWatermarkAndFormXObject(PdfWriter* writer, PdfWatermark* watermark, PdfWatermarkForm* form);

/* ---- annotations ---- */

/* Adds the annotations of annotationJson, {"annot": [ ... ]}, to the page (written at once, each with
 * its appearance stream; the same JSON that ReadPdfAnnot gives). An annotation that is not usable
 * (no "type", a subtype refused for archival output) is left out without failing the call.
 * Returns PDF_OK (also for text that is not JSON and for a missing "annot" array: nothing is added);
 * PDF_ERR_INVALID_ARGUMENT for a null writer or page, a finished document, or JSON that is not an
 * object. */
KPDF_API int AddAnnotationToPage(PdfWriter* writer, PdfPage* page, const char* annotationJson);

/* Does nothing. Returns PDF_OK, or PDF_ERR_INVALID_ARGUMENT for a null writer. */
KPDF_API int AddAnnotationForNextPage(PdfWriter* writer);

/* ---- reading, merging, splitting ----
 * These functions work on existing PDF files and need no writer. Each call is independent (its own
 * parser), so calls may run on different threads. A password may be null (none); it opens
 * documents protected with it as user or owner password. A password given for an encrypted file must
 * be one of the two also when the file opens without one (an empty user password):
 * PDF_ERR_READ_PASSWORD otherwise, as other readers refuse it. Unencrypted files take any password. Where a size argument of 0 makes the first
 * argument a UTF-8 path, the file is read whole into memory first: PDF_ERR_FILE_OPEN when it cannot
 * be opened or is not a regular file (a folder), PDF_ERR_NO_MEMORY when it is too large (2 GB and
 * more) or no memory can be had, PDF_ERR_READ_DAMAGED when it is empty. Inputs named by a path
 * elsewhere (merging, splitting, reader documents) give the same codes.
 * The results are PDF_OK, PDF_ERR_INVALID_ARGUMENT, PDF_ERR_NO_MEMORY, PDF_ERR_FILE_OPEN and the
 * PDF_ERR_READ_* codes, as said at each function. */

/* Supplies the PDF of a ReadPdfPageFromFile.../ReadAllPdfPageFromFile... call, once: allocates
 * *buffer through allocator and fills it with a UTF-8 path (the ...FromFile functions; it ends at its
 * first NUL byte, or after *length bytes when that comes first; *length 0: at the NUL, which the
 * allocator's block always holds after the size asked for) or with the PDF bytes, *length of them
 * (the ...FromFileStream functions; a length of 0 is refused with PDF_ERR_INVALID_ARGUMENT unread).
 * A non-zero result is returned by the function unchanged; a null *buffer ends it with PDF_OK. */
typedef int (*PdfSourceCallback)(void* userData, void** buffer, size_t* length, BufferAllocator allocator);
/* The document information as a JSON object: {"version": 1.7, "author", "creator", "title",
 * "producer", "subject", "keyWords", "creationDate", "modifiedDate" (texts; dates as stored,
 * "D:..."), "pageCount", "encrypted"}; valid only during the call. */
typedef void (*PdfInfoJsonCallback)(void* userData, const char* json);
/* The document information of GetPDFInfoFromPDFStream: version as a number (1.7), texts in UTF-8,
 * empty when absent, dates as stored; valid only during the call. */
typedef void (*PdfInfoCallback)(void* userData, double version, const char* author, const char* title,
                                const char* subject, const char* keywords, const char* creator,
                                const char* producer, const char* creationDate, const char* modifiedDate);
/* One rendered page: dib (dibSize bytes, see PDF_PIXEL_FORMAT_*), its 0-based pageIndex, width and
 * height in pixels, bitsPerPixel, dpi rounded to an integer, zero always 0, and the document's
 * pageCount; the DIB is valid only during the call. */
typedef void (*PageImageCallback)(void* userData, const unsigned char* dib, int pageIndex, int width,
                                  int height, int bitsPerPixel, int dibSize, int dpi, int zero,
                                  int pageCount);
/* One rendered page, as PageImageCallback; returning non-zero stops the rendering (the function then
 * returns PDF_OK). */
typedef int (*PageImageExCallback)(void* userData, const unsigned char* dib, int dibSize, int pageIndex,
                                   int pageCount, int width, int height, int bitsPerPixel);

/* Counts the pages of the PDF file at path (UTF-8) into *pageCount.
 * Returns PDF_OK; PDF_ERR_INVALID_ARGUMENT for a null path or pageCount; PDF_ERR_FILE_OPEN,
 * PDF_ERR_NO_MEMORY; PDF_ERR_READ_DAMAGED, PDF_ERR_READ_PASSWORD. */
KPDF_API int GetPDFFilePageCount(const char* path, int* pageCount, const char* password);

/* Counts the pages of the PDF in data (size bytes, read during the call) into *pageCount.
 * Returns PDF_OK; PDF_ERR_INVALID_ARGUMENT for a null data or pageCount or a size of 0 or less;
 * PDF_ERR_READ_DAMAGED, PDF_ERR_READ_PASSWORD. */
KPDF_API int GetPDFStreamPageCount(const unsigned char* data, int size, int* pageCount, const char* password);

/* Hands the document information of the PDF in data (size bytes) to callback, once, when the PDF can
 * be read; nothing is called otherwise, or when callback is null. Always returns PDF_OK. */
KPDF_API int GetPDFInfoFromPDFStream(void* userData, const unsigned char* data, int size,
                                     const char* password, PdfInfoCallback callback);

/* Stores what the PDF holds in *kindFlags (PDF_KIND_* bits). pathOrData: a UTF-8 path when size is
 * 0, else size bytes of PDF.
 * Returns PDF_OK; PDF_ERR_INVALID_ARGUMENT for a null pathOrData or kindFlags or a negative size;
 * PDF_ERR_FILE_OPEN, PDF_ERR_NO_MEMORY; PDF_ERR_READ_DAMAGED, PDF_ERR_READ_PASSWORD. */
KPDF_API int GetPdfType(const void* pathOrData, int size, int* kindFlags, const char* password);

/* Renders pageCount pages (-1: to the last page) from page index firstPage to image files at dpi.
 * pathOrData: a UTF-8 path when size is 0, else size bytes of PDF. outputPattern: the file names,
 * holding exactly one %d (or %0Nd, N 1..9) for the 1-based page number ("%%" is a percent sign);
 * the extension (.png, .jpg/.jpeg, .tif/.tiff, any case) chooses the format. jpegQuality: 1..100
 * (clamped).
 * Returns PDF_OK; PDF_ERR_INVALID_ARGUMENT for a null pathOrData or outputPattern, a negative size or
 * one of 2 GB and more, a dpi of 0 or less, or a pageCount of 0 or below -1;
 * PDF_ERR_READ_UNSUPPORTED for a pattern without exactly one page number or with an unknown
 * extension; PDF_ERR_READ_PAGE_RANGE when the pages are not all in the document; PDF_ERR_FILE_OPEN,
 * PDF_ERR_NO_MEMORY, PDF_ERR_READ_DAMAGED, PDF_ERR_READ_PASSWORD, PDF_ERR_READ_RENDER,
 * PDF_ERR_READ_WRITE (a file could not be written: its path stays as it was, the files of earlier
 * pages stay). Each file replaces its path only once it is complete. */
KPDF_API int ReadPdfPages(const void* pathOrData, long long size, int firstPage, int pageCount, int dpi,
                          const char* outputPattern, const char* password, int jpegQuality);

/* Renders page pageIndex (0-based) of the PDF that source supplies (a path) at dpi (finite, above 0)
 * in pixelFormat (PDF_PIXEL_FORMAT_*). info, when not null, gets the document information first;
 * page, when not null, gets the page. userData is passed to all three callbacks.
 * Returns PDF_OK; PDF_ERR_INVALID_ARGUMENT for a null source, an unknown pixelFormat or a dpi out of
 * range; a non-zero result of source; PDF_ERR_FILE_OPEN, PDF_ERR_NO_MEMORY; PDF_ERR_READ_DAMAGED,
 * PDF_ERR_READ_PASSWORD, PDF_ERR_READ_PAGE_RANGE, PDF_ERR_READ_RENDER. */
KPDF_API int ReadPdfPageFromFile(void* userData, int pixelFormat, int pageIndex, double dpi,
                                 const char* password, PdfSourceCallback source, PdfInfoJsonCallback info,
                                 PageImageCallback page);
/* As ReadPdfPageFromFile, with source supplying the PDF bytes. */
KPDF_API int ReadPdfPageFromFileStream(void* userData, int pixelFormat, int pageIndex, double dpi,
                                       const char* password, PdfSourceCallback source,
                                       PdfInfoJsonCallback info, PageImageCallback page);
/* As ReadPdfPageFromFile, with the host's own page callback, which is required
 * (PDF_ERR_INVALID_ARGUMENT when null). */
KPDF_API int ReadPdfPageFromFileEx(void* userData, int pixelFormat, int pageIndex, double dpi,
                                   const char* password, PdfSourceCallback source, PdfInfoJsonCallback info,
                                   PageImageExCallback page);
/* As ReadPdfPageFromFileStream, with the host's own page callback (required). */
KPDF_API int ReadPdfPageFromFileStreamEx(void* userData, int pixelFormat, int pageIndex, double dpi,
                                         const char* password, PdfSourceCallback source,
                                         PdfInfoJsonCallback info, PageImageExCallback page);
/* As ReadPdfPageFromFile for every page, in order. */
KPDF_API int ReadAllPdfPageFromFile(void* userData, int pixelFormat, double dpi, const char* password,
                                    PdfSourceCallback source, PdfInfoJsonCallback info,
                                    PageImageCallback page);
/* As ReadPdfPageFromFileStream for every page, in order. */
KPDF_API int ReadAllPdfPageFromFileStream(void* userData, int pixelFormat, double dpi, const char* password,
                                          PdfSourceCallback source, PdfInfoJsonCallback info,
                                          PageImageCallback page);
/* As ReadPdfPageFromFileEx for every page, in order, until page returns non-zero. */
KPDF_API int ReadAllPdfPageFromFileEx(void* userData, int pixelFormat, double dpi, const char* password,
                                      PdfSourceCallback source, PdfInfoJsonCallback info,
                                      PageImageExCallback page);
/* As ReadPdfPageFromFileStreamEx for every page, in order, until page returns non-zero. */
KPDF_API int ReadAllPdfPageFromFileStreamEx(void* userData, int pixelFormat, double dpi, const char* password,
                                            PdfSourceCallback source, PdfInfoJsonCallback info,
                                            PageImageExCallback page);

/* Hands the annotations of page pageIndex (0-based; -1: every page) to callback, once, as
 * {"annot": [...]} in the JSON of AddAnnotationToPage, each element with an extra "page" index
 * ("inReplyTo" and "popup" are indices into the array); links add "uri", "destinationPage" and
 * "destinationName", widgets "fieldName", "fieldType" and "fieldValue", each when they have it (keys
 * AddAnnotationToPage ignores). pathOrData: a UTF-8 path when size is 0,
 * else size bytes of PDF.
 * Returns PDF_OK; PDF_ERR_INVALID_ARGUMENT for a null pathOrData or callback or a negative size;
 * PDF_ERR_FILE_OPEN, PDF_ERR_NO_MEMORY; PDF_ERR_READ_DAMAGED, PDF_ERR_READ_PASSWORD,
 * PDF_ERR_READ_PAGE_RANGE. */
KPDF_API int ReadPdfAnnot(const void* pathOrData, long long size, int pageIndex, const char* password,
                          PdfInfoJsonCallback callback, void* userData);

/* Writes every page of the count files of inputPaths (UTF-8), in order, to a new PDF at outputPath.
 * passwords: null, or count entries, each null or a password. Pages keep their annotations, links
 * included; every file's form fields come along (a top-level field whose name an earlier file took is
 * renamed "name-2", "name-3"...), and so do its named destinations (renamed the same way) and page
 * labels (decimal numbers for a file without). With several files, each file's outline goes under one
 * new item titled with the file's /Title, or its file name. The first file brings its document
 * information, XMP metadata, /Lang, /ViewerPreferences, embedded files and open action; the version is
 * the highest of the inputs. The output replaces outputPath only once it is complete (written to a
 * temporary file beside it, as PDFInitForFileFromJsonString does); on failure outputPath stays as it
 * was.
 * Returns PDF_OK; PDF_ERR_INVALID_ARGUMENT for a null outputPath or inputPaths or a count of 0 or
 * less; PDF_ERR_FILE_OPEN, PDF_ERR_NO_MEMORY, PDF_ERR_READ_DAMAGED, PDF_ERR_READ_PASSWORD for an
 * input; PDF_ERR_READ_WRITE when the output cannot be written. */
KPDF_API int MergePdfFiles(const char* outputPath, const char* const* inputPaths,
                           const char* const* passwords, int count);

/* Writes pages firstPage to lastPage (0-based, inclusive; lastPage -1: the last page) of the PDF at
 * inputPath (UTF-8) to a new PDF at outputPath, as MergePdfFiles does with one file: links, outline
 * items and named destinations that lead to a page of the range lead to its copy (links to other pages
 * stay, without a target; outline items above kept ones stay, without a page), the page labels
 * continue as they were, and the form keeps the fields whose widgets are on the pages taken.
 * Returns PDF_OK; PDF_ERR_INVALID_ARGUMENT for a null inputPath or outputPath;
 * PDF_ERR_READ_PAGE_RANGE for a range outside the document or an empty one; PDF_ERR_FILE_OPEN,
 * PDF_ERR_NO_MEMORY, PDF_ERR_READ_DAMAGED, PDF_ERR_READ_PASSWORD, PDF_ERR_READ_WRITE. */
KPDF_API int SplitPdfFile(const char* inputPath, const char* password, int firstPage, const char* outputPath,
                          int lastPage);

/* ---- reader documents: a new PDF assembled from pages of existing files ---- */

/* Makes a reader document (empty, PDF version 1.5). Returns it (free it with PDFCore_Destroy), or null
 * when there is no memory. */
KPDF_API PdfReaderDocument* PDFCore_Init(void);

/* Starts the document afresh, discarding pages added before, and takes "version" (10..17, or a text
 * such as "1.7"), the information keys "title", "author", "subject", "keyWords", "creator",
 * "producer", "creationDate", "modifiedDate" (texts) and "encryptOptions" (the writer
 * configuration's, encrypting the written file; the algorithm follows the version) of infoJson, which
 * may be null or not JSON (nothing is taken then).
 * Returns PDF_OK; PDF_ERR_INVALID_ARGUMENT for a null document or one whose reader could not be
 * made. */
KPDF_API int PDFCore_CreateDocument(PdfReaderDocument* document, const char* infoJson);

/* Appends page pageIndex (0-based; -1: every page) of the PDF at sourcePath (UTF-8) to the document,
 * with what the pages use and their annotations.
 * Returns PDF_OK; PDF_ERR_INVALID_ARGUMENT for a null document (or one whose reader could not be
 * made); PDF_ERR_READ_PAGE_RANGE; PDF_ERR_FILE_OPEN, PDF_ERR_NO_MEMORY, PDF_ERR_READ_DAMAGED,
 * PDF_ERR_READ_PASSWORD. */
KPDF_API int PDFCore_MergePdfPages(PdfReaderDocument* document, const char* sourcePath, const char* password,
                                   int pageIndex);

/* Writes the document to outputPath (UTF-8) with its version and information, streams compressed.
 * flags: 0, or PDF_WRITE_LINEARIZE and PDF_WRITE_OBJECT_STREAMS in any sum (libqpdf rewrites the file
 * for either; object streams raise a version below 1.5 to 1.5). The unknown bits, 4 to 7 and every
 * higher one, give PDF_ERR_INVALID_ARGUMENT and write nothing. outputPath is replaced only by a
 * complete file, as by MergePdfFiles.
 * Returns PDF_OK; PDF_ERR_INVALID_ARGUMENT for a null document or outputPath, unknown flags or an
 * encryption password with a character PDFDocEncoding cannot hold; PDF_ERR_READ_WRITE when the file
 * cannot be written. */
KPDF_API int PDFCore_WriteDocument(PdfReaderDocument* document, const char* outputPath, int flags);

/* Frees the document; null and a handle already destroyed are ignored. */
KPDF_API void PDFCore_Destroy(PdfReaderDocument* document);

#ifdef __cplusplus
}
#endif

#endif /* KESTRELPDF_KESTRELPDF_H */
