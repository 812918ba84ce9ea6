/*
 * kestrelpdf: writes PDF files from images, text, paths, watermarks and annotations,
 * and reads, renders, merges and splits existing PDF files.
 *
 * Ownership: every handle is created and destroyed by the library through its paired
 * functions. Strings passed in are NUL-terminated UTF-8 and are only read during the call,
 * except font bytes, which must stay valid until the writer is released. Bytes handed to a
 * host callback are valid only while that callback runs. Buffers a host allocates through a
 * BufferAllocator belong to the library afterwards.
 * A handle that was destroyed, is of another kind or belongs to another writer is refused with
 * PDF_ERR_INVALID_ARGUMENT (null from functions returning a handle, nothing from void ones) and nothing
 * is touched; only a new object that reuses a destroyed one's address cannot be told from it.
 *
 * Threads: callbacks are always called on the thread that called the library. Coding an image
 * of more than one stripe (about 256 rows) as JPEG uses up to four worker threads inside the
 * call; they have ended when the call returns.
 */
#ifndef KESTRELPDF_KESTRELPDF_H
#define KESTRELPDF_KESTRELPDF_H

#include <stddef.h>

#if defined(_WIN32)
#define KPDF_API __declspec(dllexport)
#else
#define KPDF_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PdfWriter PdfWriter;                 /* one PDF being written */
typedef struct PdfPage PdfPage;                     /* one page being filled, until EndWritePdfPage */
typedef struct PdfWatermark PdfWatermark;           /* a watermark held by the host */
typedef struct PdfWatermarkForm PdfWatermarkForm;   /* the form XObject made from a watermark */
typedef struct PdfReaderDocument PdfReaderDocument; /* a document assembled from existing PDFs */

enum {
    PDF_OK = 0,
    PDF_ERR_NO_MEMORY = 1,
    PDF_ERR_INVALID_ARGUMENT = 4,
    PDF_ERR_IMAGE_LOAD = 101,
    PDF_ERR_FILE_OPEN = 411,
    PDF_ERR_WRITER = 601,
    PDF_ERR_BIT_DEPTH = 602,
    PDF_ERR_PDF_VERSION = 603,
    PDF_ERR_ENCODE = 604,
    PDF_ERR_COMPRESSION = 605,
    PDF_ERR_ANNOTATION = 607,
    PDF_ERR_FONT = 608,
    PDF_ERR_COLOUR_CLUSTER = 701,
    /* codes of the reader functions */
    PDF_ERR_READ_DAMAGED = 801,
    PDF_ERR_READ_PASSWORD = 802,
    PDF_ERR_READ_PAGE_RANGE = 803,
    PDF_ERR_READ_RENDER = 804,
    PDF_ERR_READ_WRITE = 805,
    PDF_ERR_READ_UNSUPPORTED = 806
};

/* printf-style diagnostics; the host formats and keeps the message. */
typedef void (*LogCallback)(const char* format, ...);
/* The finished PDF: the bytes are valid only during the call. */
typedef void (*StreamCallback)(void* userData, const unsigned char* bytes, size_t length);
/* Allocates size bytes that the library frees; returns 0, or 4 when buffer is null. */
typedef int (*BufferAllocator)(void** buffer, size_t size);
/* Supplies image index of count through the allocator; a non-zero result stops the loop,
 * a null buffer ends it successfully. */
typedef int (*ImageSourceCallback)(void* userData, void** buffer, size_t* size, BufferAllocator allocator,
                                   unsigned int count, unsigned int index);

/* ---- writer lifecycle ---- */
/* A writer that keeps the PDF in memory; null on failure with the reason in *result. */
KPDF_API PdfWriter* PDFInitFromJsonString(const char* configJson, LogCallback log, int* result);
/* A writer that writes to outputPath; null on failure with the reason in *result. */
KPDF_API PdfWriter* PDFInitForFileFromJsonString(const char* configJson, const char* outputPath,
                                                 LogCallback log, int* result);
KPDF_API int EndPdfFile(PdfWriter* writer);
/* Finishes a memory writer's document and hands all bytes to callback (may be null). */
KPDF_API int GetPdfStream(PdfWriter* writer, StreamCallback callback, void* userData);
/* Frees the writer and the pages, watermarks and forms it made that were not given back; deletes a file
 * output after a failure. */
KPDF_API void ReleasePdf(PdfWriter* writer);

/* ---- pages and images ---- */
KPDF_API PdfPage* AddPdfPage(PdfWriter* writer, double width, double height);
/* Writes the page and destroys the handle, whatever the result; a null writer destroys it too and gives 4.
 * A null page gives 0; another writer's page gives 4 and stays that writer's. */
KPDF_API int EndWritePdfPage(PdfWriter* writer, PdfPage* page);
KPDF_API int SetPdfPageRotate(PdfWriter* writer, PdfPage* page, int degrees);
KPDF_API int AddDIBToPage(PdfWriter* writer, PdfPage* page, const char* placementJson,
                          const unsigned char* dib, int dibSize, int compression);
KPDF_API int AddImageToPage(PdfWriter* writer, PdfPage* page, const char* placementJson,
                            const unsigned char* bytes, size_t size, int compression);
KPDF_API int CreatePageFromImageDIB(PdfWriter* writer, void* userData, unsigned int count,
                                    ImageSourceCallback source);
KPDF_API int CreatePageFromImageFile(PdfWriter* writer, void* userData, unsigned int count,
                                     ImageSourceCallback source);
KPDF_API int CreatePageFromImageFileStream(PdfWriter* writer, void* userData, unsigned int count,
                                           ImageSourceCallback source);
/* Never null; valid until the next call on the writer or its release. */
KPDF_API const char* GetColourClusterErrorString(PdfWriter* writer);

/* ---- page content and fonts ---- */
KPDF_API int AddTextToPage(PdfWriter* writer, PdfPage* page, const char* textJson,
                           const unsigned char* fontBytes, size_t fontSize, const char* fontName);
KPDF_API int AddPathToPage(PdfWriter* writer, PdfPage* page, const char* pathJson);
/* fontBytes are not copied: they must stay valid until ReleasePdf. */
KPDF_API int RegisterFontFromFileStream(PdfWriter* writer, const unsigned char* fontBytes, size_t fontSize,
                                        const char* fontName);

/* ---- watermarks ---- */
KPDF_API int SetTextWatermark(PdfWriter* writer, const char* json, const unsigned char* fontBytes,
                              size_t fontSize, const char* fontName);
KPDF_API int SetImageWatermark(PdfWriter* writer, const char* json, const unsigned char* imageBytes,
                               size_t imageSize);
KPDF_API int RemoveWatermark(PdfWriter* writer);
KPDF_API PdfWatermark* NewImageWatermark(PdfWriter* writer, const char* json, const unsigned char* imageBytes,
                                         size_t imageSize, int* result);
KPDF_API PdfWatermarkForm* NewWatermarkFormXObject(PdfWriter* writer, PdfWatermark* watermark, int* result);
KPDF_API int AddImageWatermarkToPage(PdfWriter* writer, PdfPage* page, PdfWatermark* watermark,
                                     PdfWatermarkForm* form);
/* Destroys each of the two that is the writer's own (its own writer's when writer is null). */
KPDF_API void FreeWatermarkAndFormXObject(PdfWriter* writer, PdfWatermark* watermark, PdfWatermarkForm* form);

/* ---- annotations ---- */
KPDF_API int AddAnnotationToPage(PdfWriter* writer, PdfPage* page, const char* annotationJson);
KPDF_API int AddAnnotationForNextPage(PdfWriter* writer);

/* ---- reading, merging, splitting ---- */
typedef int (*PdfSourceCallback)(void* userData, void** buffer, size_t* length, BufferAllocator allocator);
typedef void (*PdfInfoJsonCallback)(void* userData, const char* json);
typedef void (*PdfInfoCallback)(void* userData, double version, const char* author, const char* title,
                                const char* subject, const char* keywords, const char* creator,
                                const char* producer, const char* creationDate, const char* modifiedDate);
typedef void (*PageImageCallback)(void* userData, const unsigned char* dib, int pageIndex, int width,
                                  int height, int bitsPerPixel, int dibSize, int dpi, int zero,
                                  int pageCount);
typedef int (*PageImageExCallback)(void* userData, const unsigned char* dib, int dibSize, int pageIndex,
                                   int pageCount, int width, int height, int bitsPerPixel);

KPDF_API int GetPDFFilePageCount(const char* path, int* pageCount, const char* password);
KPDF_API int GetPDFStreamPageCount(const unsigned char* data, int size, int* pageCount, const char* password);
KPDF_API int GetPDFInfoFromPDFStream(void* userData, const unsigned char* data, int size,
                                     const char* password, PdfInfoCallback callback);
/* size 0: pathOrData is a UTF-8 path; otherwise the PDF bytes. */
KPDF_API int GetPdfType(const void* pathOrData, int size, int* kindFlags, const char* password);
KPDF_API int ReadPdfPages(const void* pathOrData, long long size, int firstPage, int pageCount, int dpi,
                          const char* outputPattern, const char* password, int jpegQuality);
KPDF_API int ReadPdfPageFromFile(void* userData, int pixelFormat, int pageIndex, double dpi,
                                 const char* password, PdfSourceCallback source, PdfInfoJsonCallback info,
                                 PageImageCallback page);
KPDF_API int ReadPdfPageFromFileStream(void* userData, int pixelFormat, int pageIndex, double dpi,
                                       const char* password, PdfSourceCallback source,
                                       PdfInfoJsonCallback info, PageImageCallback page);
KPDF_API int ReadPdfPageFromFileEx(void* userData, int pixelFormat, int pageIndex, double dpi,
                                   const char* password, PdfSourceCallback source, PdfInfoJsonCallback info,
                                   PageImageExCallback page);
KPDF_API int ReadPdfPageFromFileStreamEx(void* userData, int pixelFormat, int pageIndex, double dpi,
                                         const char* password, PdfSourceCallback source,
                                         PdfInfoJsonCallback info, PageImageExCallback page);
KPDF_API int ReadAllPdfPageFromFile(void* userData, int pixelFormat, double dpi, const char* password,
                                    PdfSourceCallback source, PdfInfoJsonCallback info,
                                    PageImageCallback page);
KPDF_API int ReadAllPdfPageFromFileStream(void* userData, int pixelFormat, double dpi, const char* password,
                                          PdfSourceCallback source, PdfInfoJsonCallback info,
                                          PageImageCallback page);
KPDF_API int ReadAllPdfPageFromFileEx(void* userData, int pixelFormat, double dpi, const char* password,
                                      PdfSourceCallback source, PdfInfoJsonCallback info,
                                      PageImageExCallback page);
KPDF_API int ReadAllPdfPageFromFileStreamEx(void* userData, int pixelFormat, double dpi, const char* password,
                                            PdfSourceCallback source, PdfInfoJsonCallback info,
                                            PageImageExCallback page);
/* size 0: pathOrData is a UTF-8 path; pageIndex -1 reads every page. */
KPDF_API int ReadPdfAnnot(const void* pathOrData, long long size, int pageIndex, const char* password,
                          PdfInfoJsonCallback callback, void* userData);
KPDF_API int MergePdfFiles(const char* outputPath, const char* const* inputPaths,
                           const char* const* passwords, int count);
KPDF_API int SplitPdfFile(const char* inputPath, const char* password, int firstPage, const char* outputPath,
                          int lastPage);

KPDF_API PdfReaderDocument* PDFCore_Init(void);
KPDF_API int PDFCore_CreateDocument(PdfReaderDocument* document, const char* infoJson);
KPDF_API int PDFCore_MergePdfPages(PdfReaderDocument* document, const char* sourcePath, const char* password,
                                   int pageIndex);
KPDF_API int PDFCore_WriteDocument(PdfReaderDocument* document, const char* outputPath, int flags);
KPDF_API void PDFCore_Destroy(PdfReaderDocument* document);

#ifdef __cplusplus
}
#endif

#endif /* KESTRELPDF_KESTRELPDF_H */
