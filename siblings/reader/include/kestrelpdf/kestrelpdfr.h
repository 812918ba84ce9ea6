/*
 * kestrelpdfr: reads existing PDF files for kestrelpdf: page counts, content kinds, document
 * information, page rendering, annotations, merging, splitting and rewriting.
 *
 * Conventions for every function:
 * - The result is a code: 0 ok, 1 no memory, 4 invalid argument (null required pointer, size <= 0,
 *   unknown pixel format, dpi not positive), 411 an input file that cannot be read, 801 not a PDF or
 *   damaged beyond repair, 802 password required or wrong, 803 page index out of range, 804
 *   rendering failed, 805 output could not be written (also a writer callback that returned
 *   non-zero), 806 unsupported request.
 * - data/size is a whole PDF file in memory, owned by the caller and only read during the call
 *   (it is not copied). Paths are NUL-terminated UTF-8. A null or empty password means "no password";
 *   a password given for an encrypted file must be its user or owner password, also when the file
 *   opens without one (802 otherwise, as other readers refuse it); an unencrypted file takes any.
 * - Page indices are 0-based; -1 where allowed means "all pages" (or "the last page").
 * - Every pointer handed to a callback (JSON text, DIB, PDF bytes) lives only while that callback
 *   runs. Callbacks are called on the calling thread, during the call.
 * - Nothing is printed. Calls on different threads are independent (one MuPDF context per call or
 *   per reader document); one reader document is used by one thread at a time.
 *
 * Page images are packed DIBs: a 40-byte BITMAPINFOHEADER (biHeight positive: rows bottom-up, each
 * padded to 4 bytes; resolution in pixels per metre), then for 1 and 8 bits a colour table (black,
 * white for 1 bit; 256 grey levels for 8 bits), then the rows. Pixel formats: 1 bilevel (grey
 * threshold at 50%), 8 grey, 24 BGR, 32 BGRA (opaque: the page is painted on white paper).
 */
#ifndef KESTRELPDFR_H
#define KESTRELPDFR_H

#include <stdbool.h>
#include <stddef.h>

#if defined(_WIN32)
#define KPDFR_API __declspec(dllexport)
#else
#define KPDFR_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Content kind flags of GetPdfContentType. */
#define KPDFR_KIND_TEXT 0x01           /* some page shows or hides text */
#define KPDFR_KIND_IMAGES 0x02         /* some page paints an image */
#define KPDFR_KIND_SCAN 0x04           /* every page is one page-sized image with no visible text */
#define KPDFR_KIND_INVISIBLE_TEXT 0x08 /* text in render mode 3 (an OCR layer) */
#define KPDFR_KIND_ENCRYPTED 0x10
#define KPDFR_KIND_PDFA 0x20 /* the XMP metadata declares a PDF/A part */
#define KPDFR_KIND_ANNOTATIONS 0x40
#define KPDFR_KIND_FORM_FIELDS 0x80

/* Flags of PdfReaderWritePdf. */
#define KPDFR_WRITE_LINEARIZE 0x01
#define KPDFR_WRITE_OBJECT_STREAMS 0x02 /* packs objects into object streams (PDF 1.5 at least) */

/* Stream modes of PdfReaderWritePdf. */
#define KPDFR_STREAMS_PRESERVE 0
#define KPDFR_STREAMS_UNCOMPRESS 1
#define KPDFR_STREAMS_COMPRESS 2

/* JSON text (UTF-8) handed to a host; valid during the call only. */
typedef void (*KpdfrJsonCallback)(void* context, const char* json);
/* Receives the page count once, before the first page. */
typedef void (*KpdfrPageCountSetter)(void* context, int pageCount);
/* One rendered page; 'ignored' is always 0; the result is ignored. dpi is rounded to an integer. */
typedef int (*KpdfrPageCallback)(int ignored, void* context, const unsigned char* dib, int pageIndex,
                                 int width, int height, int bitsPerPixel, int dibSize, int dpi);
/* One rendered page for the Ex functions; a non-zero result stops the rendering (the call returns 0). */
typedef int (*KpdfrPageExCallback)(void* userData, const unsigned char* dib, int dibSize, int pageIndex,
                                   int pageCount, int width, int height, int bitsPerPixel);
/* Receives a whole PDF file; a non-zero result means it could not be stored (the call returns 805). */
typedef int (*KpdfrPdfWriter)(void* context, const unsigned char* bytes, size_t length);

/* What ReadPdfScanImage tells of a scanned page besides its picture. */
typedef struct KpdfrScanImage {
    double imageBox[4]; /* x0 y0 x1 y1: where the picture is painted, in the page's user space */
    double mediaBox[4]; /* x0 y0 x1 y1 */
    int bilevel;        /* the picture is 1-bit (an image mask or a 1-bit grey image) */
    int invisibleText;  /* the page also holds text in render mode 3 (an OCR layer) */
} KpdfrScanImage;
/* The picture of a scanned page as a packed DIB (1, 8 or 24 bits, its resolution that of its box). */
typedef void (*KpdfrScanCallback)(void* userData, const unsigned char* dib, size_t dibSize,
                                  const KpdfrScanImage* image);

/* Opaque reader document, made by InitPdfReader and released by DestroyPdfReader. */
typedef struct KpdfrReader KpdfrReader;

KPDFR_API int GetPdfFileStreamPageCount(const unsigned char* data, int size, int* pageCount,
                                        const char* password);
KPDFR_API int GetPdfContentType(const unsigned char* data, int size, int* kindFlags, const char* password);
/* One call of callback with {"version": 1.7, "author", "creator", "title", "producer", "subject",
 * "keyWords", "creationDate", "modifiedDate" (texts; dates as stored), "pageCount", "encrypted",
 * "unreadablePages" (the indices of pages whose object is not a dictionary)}. */
KPDFR_API int ReadPDFStreamInfoAsJson(const unsigned char* data, int size, const char* password,
                                      void* context, KpdfrJsonCallback callback);

/* reserved is ignored (callers pass 0). setter (may be null) gets the page count first, then page gets the
 * page. */
KPDFR_API int ReadPdfStreamPageToImage(const unsigned char* data, int size, int pixelFormat, double dpi,
                                       int pageIndex, const char* password, void* context,
                                       KpdfrPageCountSetter setter, KpdfrPageCallback page, void* reserved);
KPDFR_API int ReadAllPdfStreamPageToImage(const unsigned char* data, int size, double dpi, int pixelFormat,
                                          const char* password, void* context, KpdfrPageCountSetter setter,
                                          KpdfrPageCallback page, void* reserved);
KPDFR_API int ReadPdfStreamPageToImageEx(const unsigned char* data, int size, int pixelFormat, double dpi,
                                         int pageIndex, const char* password, void* userData,
                                         KpdfrPageExCallback page);
KPDFR_API int ReadAllPdfStreamPageToImageEx(const unsigned char* data, int size, double dpi, int pixelFormat,
                                            const char* password, void* userData, KpdfrPageExCallback page);

/* Renders pageCount pages (-1: to the last page) from firstPage to files named by outputPattern, which
 * holds exactly one %d (or %0Nd, N 1..9) replaced by the 1-based page number ("%%" is a percent sign).
 * The extension (.png, .jpg/.jpeg, .tif/.tiff, any case) chooses the format; jpegQuality is clamped
 * to 1..100. greyscale renders grey instead of RGB. */
KPDFR_API int ReadPdfPagesToImage(const unsigned char* data, long long size, int firstPage, int pageCount,
                                  int dpi, const char* outputPattern, int jpegQuality, const char* password,
                                  bool greyscale);

/* size 0: pathOrData is a UTF-8 path. One call of callback(userData, {"annot": [...]}) in the JSON of
 * AddAnnotationToPage, each element with an extra "page"; "inReplyTo" and "popup" are indices into
 * the array. Links add "uri", "destinationPage" (0-based) and "destinationName", widgets "fieldName"
 * (fully qualified), "fieldType" and "fieldValue", each when they have it. pageIndex -1 reads every
 * page. */
KPDFR_API int GetPdfAnnot(const void* pathOrData, long long size, int pageIndex, const char* password,
                          KpdfrJsonCallback callback, void* userData);

/* passwords may be null, and so may its entries. One call of writer with the whole result. Pages
 * keep their annotations; links to pages left out lose their destination. Every file brings its form
 * fields (a top-level field whose name an earlier file took becomes "name-2", "name-3"...), named
 * destinations (renamed the same way) and page labels (decimal for a file without, when another has
 * them); with several files, each file's outline goes under one new item titled with its /Title or file
 * name. The first file brings its /Info, XMP metadata, /Lang, /ViewerPreferences, /PageMode,
 * /PageLayout, embedded files and open action. A page whose object is not a dictionary fails the call
 * with 801 (rendering such a page gives 804). */
KPDFR_API int PdfFilesMerge(const char* const* inputPaths, const char* const* passwords, int count,
                            void* context, KpdfrPdfWriter writer);
/* Pages firstPage..lastPage (inclusive; lastPage -1: the last page) as a new PDF, as a merge of one
 * file: the outline items that lead into the range (and those above them, without a page when theirs is
 * outside), the named destinations of its pages, its page labels, and the form fields whose widgets are
 * on its pages. */
KPDFR_API int PdfFileSplit(const char* inputPath, const char* password, int firstPage, int lastPage,
                           void* context, KpdfrPdfWriter writer);

/* Whether page pageIndex is a scan: its contents paint one image, upright (not turned or mirrored) and
 * covering at least 90% of the media box, and no visible text, path or shading; the image has no soft
 * mask. For a scan, callback gets the picture at its own pixel size (bilevel as 1 bit with black
 * painted, grey as 8 bits, any other colour space as 24-bit RGB) once; for any other page it is not
 * called and the result is 0. */
KPDFR_API int ReadPdfScanImage(const unsigned char* data, long long size, const char* password, int pageIndex,
                               void* userData, KpdfrScanCallback callback);
/* The PDF with, for each i below pairCount, page pages[2i] painting page pages[2i+1] of the PDF
 * replacement instead of its own picture: the replacement page becomes a form XObject drawn over the
 * media box from its lower-left corner. keepText keeps the page's own contents after it, with their
 * image XObjects made empty forms (so an OCR layer stays and the old picture goes); without it they
 * are dropped. Page objects stay, so outlines, links, page labels, annotations and everything else of
 * the document are kept; objects no longer used are left out. One call of writer with the whole
 * result. An encrypted input gives 806. */
KPDFR_API int PdfReplacePageContents(const unsigned char* data, long long size, const char* password,
                                     const unsigned char* replacement, long long replacementSize,
                                     const int* pages, int pairCount, int keepText, void* context,
                                     KpdfrPdfWriter writer);

/* A reader document: an empty PDF that pages are appended to and that is written to a file. */
KPDFR_API KpdfrReader* InitPdfReader(void);
KPDFR_API void DestroyPdfReader(KpdfrReader* reader);
/* Starts a new empty document, discarding pages and information set before. */
KPDFR_API int PdfReaderCreateDocument(KpdfrReader* reader);
/* JSON object with string keys among "author", "creator", "title", "producer", "subject", "keyWords",
 * "creationDate", "modifiedDate": those present replace the matching /Info entries when written. An
 * "encryptOptions" object with the writer configuration's keys ("enabled", "userPassword",
 * "ownerPassword", "userPermissionFlags") encrypts the written file: AES-128 for versions 16 and 17,
 * 128-bit RC4 for 14 and 15, 40-bit RC4 below; PdfReaderWritePdf gives 4 for a password outside
 * PDFDocEncoding. */
KPDFR_API int PdfReaderSetPdfInfo(KpdfrReader* reader, const char* infoJson);
/* Appends page pageIndex (-1: every page) of the file. */
KPDFR_API int PdfReaderMergePdfPages(KpdfrReader* reader, const char* sourcePath, const char* password,
                                     int pageIndex);
/* flags: KPDFR_WRITE_LINEARIZE, KPDFR_WRITE_OBJECT_STREAMS or both (libqpdf rewrites MuPDF's file for
 * either, through the module libkestrelpdfr-qpdf.so beside this library: 806 when it cannot be loaded;
 * object streams raise the version to 1.5); any other bit (4 to 7 and up) gives 4 and writes
 * nothing. pdfVersion is the version times ten (10..17); streamMode one of KPDFR_STREAMS_*. */
KPDFR_API int PdfReaderWritePdf(KpdfrReader* reader, const char* outputPath, int flags, int pdfVersion,
                                int streamMode);

#ifdef __cplusplus
}
#endif

#endif /* KESTRELPDFR_H */
