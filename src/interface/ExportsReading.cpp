// Exports that read, render, merge and split existing PDF files through the reader library.
#include "base/JsonText.h"
#include "interface/ExportGuard.h"
#include "reader/ReaderCallbacks.h"
#include "reader/ReaderDocument.h"
#include "reader/UnreadablePages.h"
#include "reader/WholeFile.h"

#include <kestrelpdf/kestrelpdf.h>
#include <kestrelpdf/kestrelpdfr.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

using namespace kestrel;

namespace {

// Code and whole-file input of the exports that take either a path (size 0) or the bytes.
struct Input {
    int code = PDF_OK;
    // Owns the bytes when they were read from a path; data then points into it, so the Input has
    // to outlive every use of data. For stream bytes it stays empty and data points at memory
    // owned elsewhere.
    WholeFile file;
    const unsigned char* data = nullptr;
    int size = 0;
};

// Stream bytes are never taken for a path, and a length that is 0 or does not fit the readers' count is
// refused before the bytes are looked at.
Input StreamBytes(const unsigned char* bytes, size_t length) {
    Input input;
    // The largest length accepted is INT_MAX: 2147483647 bytes pass, and one more is refused with
    // data left null and size left 0. The test makes the narrowing cast below lossless.
    if (length == 0 || length > INT_MAX) {
        input.code = PDF_ERR_INVALID_ARGUMENT;
    } else {
        input.data = bytes;
        input.size = static_cast<int>(length);
    }
    return input;
}

// A path ends at its first zero byte, and never after the length the host gave (0: no length given; the
// allocator's extra zero byte ends it then).
Input PathBytes(const char* bytes, size_t length) {
    Input input;
    // With the text "a.pdf", a length of 3 opens "a.p", while lengths of 0, 5 or 20 open "a.pdf",
    // provided a zero byte follows the name for 0 and 20.
    input.file = ReadWholeFile(std::string(bytes, strnlen(bytes, length == 0 ? SIZE_MAX : length)));
    // The reading's code is copied together with data and size, so callers must look at code
    // before they use the bytes.
    input.code = input.file.code;
    input.data = input.file.data.get();
    input.size = input.file.size;
    return input;
}

// The size chooses the meaning of the pointer. Size 0 takes "in.pdf" as a path to open; size 6
// takes the same six characters as the PDF itself. Null and negative sizes are refused first, so
// the cast to size_t sees only positive values.
Input PathOrData(const void* pathOrData, long long size) {
    if (!pathOrData || size < 0) {
        Input input;
        input.code = PDF_ERR_INVALID_ARGUMENT;
        return input;
    }
    return size == 0 ? PathBytes(static_cast<const char*>(pathOrData), 0)
                     : StreamBytes(static_cast<const unsigned char*>(pathOrData), static_cast<size_t>(size));
}

enum class Source { File, FileStream };

// The PDF a host's source callback supplies: a path to read (File) or the bytes themselves.
struct SourcedPdf {
    int code = PDF_OK;
    // Set when the source reports success but supplies no buffer. RenderFromSource then ends with
    // PDF_OK and calls neither the information nor the page step.
    bool empty = false;
    // Owns the block the source filled in. For FileStream, input.data points into this block, so
    // both must live equally long; for File it holds only the path text, and input.file owns the
    // PDF bytes.
    HeapBlock hostBuffer;
    Input input;
};

SourcedPdf FromSource(void* userData, PdfSourceCallback source, Source kind) {
    SourcedPdf pdf;
    void* buffer = nullptr;
    size_t length = 0;
    // The source is given AllocateForHost to obtain its buffer with, because the block it leaves
    // behind is owned and released on this side.
    pdf.code = source(userData, &buffer, &length, AllocateForHost);
    // Ownership is taken before the code is looked at, so a buffer that comes along with an error
    // code is released too.
    pdf.hostBuffer.reset(static_cast<unsigned char*>(buffer));
    if (pdf.code != PDF_OK)
        return pdf;
    if (!buffer) {
        pdf.empty = true;
        return pdf;
    }
    pdf.input = kind == Source::File ? PathBytes(static_cast<const char*>(buffer), length)
                                     : StreamBytes(static_cast<const unsigned char*>(buffer), length);
    // The result of reading the path or checking the length replaces the source's PDF_OK, so the
    // caller has one code to test for both stages.
    pdf.code = pdf.input.code;
    return pdf;
}

// The steps every read-to-image export shares: the host's source, the information call (always for the
// plain exports, only with a callback for the Ex ones), then the page call on the PDF bytes.
template <typename PageCall>
int RenderFromSource(void* userData, PdfSourceCallback source, Source kind, const char* password,
                     PdfInfoJsonCallback info, bool informationAlways, PageCall pageCall) {
    // Only the source is required here; the information and page callbacks are passed on as the
    // host gave them.
    if (!source)
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        // Stays in scope through both reader calls below, since they work on bytes that pdf owns.
        SourcedPdf pdf = FromSource(userData, source, kind);
        // For a source with nothing to supply, pdf.code is still PDF_OK, so the host sees success
        // without any page.
        if (pdf.code != PDF_OK || pdf.empty)
            return pdf.code;
        // The result of the information call is dropped: the host gets the page call's code, and a
        // failure to read the information does not prevent the rendering. The plain exports make
        // this call even when info is null.
        if (informationAlways || info)
            ReadPDFStreamInfoAsJson(pdf.input.data, pdf.input.size, password, userData, info);
        return pageCall(pdf.input.data, pdf.input.size);
    });
}

int ReadOnePage(void* userData, int pixelFormat, int pageIndex, double dpi, const char* password,
                PdfSourceCallback source, PdfInfoJsonCallback info, PageImageCallback page, Source kind) {
    return RenderFromSource(
        userData, source, kind, password, info, true, [&](const unsigned char* data, int size) {
            // The plain page callback is reached through ReportValue and ForwardPage, which get
            // this context in place of the host's userData. It lives on the stack, so it is valid
            // only until the reader call returns.
            PageCallbackContext context{page, userData, 0};
            return ReadPdfStreamPageToImage(data, size, pixelFormat, dpi, pageIndex, password, &context,
                                            ReportValue, ForwardPage, nullptr);
        });
}

int ReadOnePageEx(void* userData, int pixelFormat, int pageIndex, double dpi, const char* password,
                  PdfSourceCallback source, PdfInfoJsonCallback info, PageImageExCallback page, Source kind) {
    return RenderFromSource(userData, source, kind, password, info, false,
                            [&](const unsigned char* data, int size) {
                                // Here the reader gets the host's callback and userData directly,
                                // without a forwarding context. The Ex route also skips the
                                // information call when the host gave no callback for it.
                                return ReadPdfStreamPageToImageEx(data, size, pixelFormat, dpi, pageIndex,
                                                                  password, userData, page);
                            });
}

int ReadEveryPage(void* userData, int pixelFormat, double dpi, const char* password, PdfSourceCallback source,
                  PdfInfoJsonCallback info, PageImageCallback page, Source kind) {
    return RenderFromSource(
        userData, source, kind, password, info, true, [&](const unsigned char* data, int size) {
            PageCallbackContext context{page, userData, 0};
            // The all-pages reader functions take dpi before pixelFormat, the single-page ones the
            // other way round. Both are numbers that convert into each other, so swapped arguments
            // would still compile.
            return ReadAllPdfStreamPageToImage(data, size, dpi, pixelFormat, password, &context, ReportValue,
                                               ForwardPage, nullptr);
        });
}

int ReadEveryPageEx(void* userData, int pixelFormat, double dpi, const char* password,
                    PdfSourceCallback source, PdfInfoJsonCallback info, PageImageExCallback page,
                    Source kind) {
    return RenderFromSource(
        userData, source, kind, password, info, false, [&](const unsigned char* data, int size) {
            // The order is dpi, then pixelFormat, as in ReadEveryPage, unlike this function's own
            // parameters.
            return ReadAllPdfStreamPageToImageEx(data, size, dpi, pixelFormat, password, userData, page);
        });
}

// The document behind a live handle; null for any other pointer.
ReaderDocument* Document(PdfReaderDocument* handle) {
    return handles::IsLive(handle, HandleKind::ReaderDocument) ? reinterpret_cast<ReaderDocument*>(handle)
                                                               : nullptr;
}

} // namespace

extern "C" {

int GetPDFFilePageCount(const char* path, int* pageCount, const char* password) {
    if (!path)
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        // The whole file is held in memory while its pages are counted and is released on return.
        // A failed read returns its own code before the data is touched.
        const WholeFile file = ReadWholeFile(path);
        if (file.code != PDF_OK)
            return file.code;
        return GetPdfFileStreamPageCount(file.data.get(), file.size, pageCount, password);
    });
}

int GetPDFStreamPageCount(const unsigned char* data, int size, int* pageCount, const char* password) {
    if (!data)
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int { return GetPdfFileStreamPageCount(data, size, pageCount, password); });
}

// Asks the reader for the information as JSON and has it delivered to DecodeInformation, which
// receives the host's callback and userData in one context. The reader's code is not returned: the
// host gets PDF_OK in every case and learns of a result only through its callback.
int GetPDFInfoFromPDFStream(void* userData, const unsigned char* data, int size, const char* password,
                            PdfInfoCallback callback) {
    GuardedCode([&]() -> int {
        InfoDecoderContext context{callback, userData};
        return ReadPDFStreamInfoAsJson(data, size, password, &context, DecodeInformation);
    });
    return PDF_OK;
}

int GetPdfType(const void* pathOrData, int size, int* kindFlags, const char* password) {
    return GuardedCode([&]() -> int {
        // Size 0 means a path here as well. The Input is a named local because in the path case it
        // owns the bytes the reader works on below.
        const Input input = PathOrData(pathOrData, size);
        if (input.code != PDF_OK)
            return input.code;
        return GetPdfContentType(input.data, input.size, kindFlags, password);
    });
}

int ReadPdfPages(const void* pathOrData, long long size, int firstPage, int pageCount, int dpi,
                 const char* outputPattern, const char* password, int jpegQuality) {
    return GuardedCode([&]() -> int {
        // Resolved before the reader is called, so a null pointer, a negative size or an
        // unreadable path returns its code without any page being rendered.
        const Input input = PathOrData(pathOrData, size);
        if (input.code != PDF_OK)
            return input.code;
        return ReadPdfPagesToImage(input.data, input.size, firstPage, pageCount, dpi, outputPattern,
                                   jpegQuality, password, false);
    });
}

int ReadPdfPageFromFile(void* userData, int pixelFormat, int pageIndex, double dpi, const char* password,
                        PdfSourceCallback source, PdfInfoJsonCallback info, PageImageCallback page) {
    // Source::File means the host's source supplies a path, which is read whole before the reader
    // sees it.
    return ReadOnePage(userData, pixelFormat, pageIndex, dpi, password, source, info, page, Source::File);
}

int ReadPdfPageFromFileStream(void* userData, int pixelFormat, int pageIndex, double dpi,
                              const char* password, PdfSourceCallback source, PdfInfoJsonCallback info,
                              PageImageCallback page) {
    // Source::FileStream means the source supplies the PDF bytes, used in place from its buffer
    // without another copy.
    return ReadOnePage(userData, pixelFormat, pageIndex, dpi, password, source, info, page,
                       Source::FileStream);
}

int ReadPdfPageFromFileEx(void* userData, int pixelFormat, int pageIndex, double dpi, const char* password,
                          PdfSourceCallback source, PdfInfoJsonCallback info, PageImageExCallback page) {
    // The Ex exports differ from the plain ones in the page callback's type and in asking for the
    // information only when info is given.
    return ReadOnePageEx(userData, pixelFormat, pageIndex, dpi, password, source, info, page, Source::File);
}

int ReadPdfPageFromFileStreamEx(void* userData, int pixelFormat, int pageIndex, double dpi,
                                const char* password, PdfSourceCallback source, PdfInfoJsonCallback info,
                                PageImageExCallback page) {
    return ReadOnePageEx(userData, pixelFormat, pageIndex, dpi, password, source, info, page,
                         Source::FileStream);
}

int ReadAllPdfPageFromFile(void* userData, int pixelFormat, double dpi, const char* password,
                           PdfSourceCallback source, PdfInfoJsonCallback info, PageImageCallback page) {
    return ReadEveryPage(userData, pixelFormat, dpi, password, source, info, page, Source::File);
}

int ReadAllPdfPageFromFileStream(void* userData, int pixelFormat, double dpi, const char* password,
                                 PdfSourceCallback source, PdfInfoJsonCallback info, PageImageCallback page) {
    return ReadEveryPage(userData, pixelFormat, dpi, password, source, info, page, Source::FileStream);
}

int ReadAllPdfPageFromFileEx(void* userData, int pixelFormat, double dpi, const char* password,
                             PdfSourceCallback source, PdfInfoJsonCallback info, PageImageExCallback page) {
    return ReadEveryPageEx(userData, pixelFormat, dpi, password, source, info, page, Source::File);
}

int ReadAllPdfPageFromFileStreamEx(void* userData, int pixelFormat, double dpi, const char* password,
                                   PdfSourceCallback source, PdfInfoJsonCallback info,
                                   PageImageExCallback page) {
    return ReadEveryPageEx(userData, pixelFormat, dpi, password, source, info, page, Source::FileStream);
}

int ReadPdfAnnot(const void* pathOrData, long long size, int pageIndex, const char* password,
                 PdfInfoJsonCallback callback, void* userData) {
    // Pointer and size go to the reader as they are, not through PathOrData, so the size rules of
    // that helper are not applied here.
    return GuardedCode(
        [&]() -> int { return GetPdfAnnot(pathOrData, size, pageIndex, password, callback, userData); });
}

int MergePdfFiles(const char* outputPath, const char* const* inputPaths, const char* const* passwords,
                  int count) {
    if (!outputPath)
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        // The output path travels as the argument that goes with OutputFileWriter; the cast drops
        // const only to fit that parameter.
        const int code =
            PdfFilesMerge(inputPaths, passwords, count, const_cast<char*>(outputPath), OutputFileWriter);
        // Runs only after a merge that reports damage, and looks through each input in turn
        // because the code alone does not say which one it was. A null input list or a count of 0
        // makes no pass, and without a password list each file is looked at with a null password.
        for (int i = 0; code == PDF_ERR_READ_DAMAGED && inputPaths && i < count; ++i)
            LogUnreadablePages("MergePdfFiles", inputPaths[i], passwords ? passwords[i] : nullptr, 0, -1);
        return code;
    });
}

int SplitPdfFile(const char* inputPath, const char* password, int firstPage, const char* outputPath,
                 int lastPage) {
    if (!outputPath)
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        // The host's order is first page, output path, last page, while the reader takes both page
        // numbers side by side. Both are ints, so a mix-up would compile.
        const int code = PdfFileSplit(inputPath, password, firstPage, lastPage, const_cast<char*>(outputPath),
                                      OutputFileWriter);
        // Only the range that was to be split is looked through, not the whole input. The split's
        // own code is returned whatever is logged.
        if (code == PDF_ERR_READ_DAMAGED)
            LogUnreadablePages("SplitPdfFile", inputPath, password, firstPage, lastPage);
        return code;
    });
}

PdfReaderDocument* PDFCore_Init(void) {
    return Guarded<PdfReaderDocument*>(nullptr, nullptr, [] {
        auto document = std::make_unique<ReaderDocument>();
        // Registering the object makes its address acceptable to the other PDFCore exports, which
        // look every handle up before following it.
        handles::Add(document.get(), HandleKind::ReaderDocument);
        // May be null without failing this call: the handle is still returned, the later exports
        // refuse to work with it, and PDFCore_Destroy frees the object without touching a reader.
        document->readerHandle = InitPdfReader();
        return reinterpret_cast<PdfReaderDocument*>(document.release());
    });
}

int PDFCore_CreateDocument(PdfReaderDocument* handle, const char* infoJson) {
    if (!Document(handle))
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        ReaderDocument* document = Document(handle);
        // Information that is not a JSON object is passed over, and the document is still created
        // with whatever it held before.
        if (json::IsJsonObject(infoJson))
            document->ApplyReaderInfo(infoJson);
        if (!document->readerHandle)
            return PDF_ERR_INVALID_ARGUMENT;
        // The code returned is that of the creation. The information is set after it, also when
        // creation reports an error, and does not change the result.
        const int code = PdfReaderCreateDocument(document->readerHandle);
        if (!document->documentInfo.empty())
            PdfReaderSetPdfInfo(document->readerHandle, document->documentInfo.c_str());
        return code;
    });
}

int PDFCore_MergePdfPages(PdfReaderDocument* handle, const char* sourcePath, const char* password,
                          int pageIndex) {
    if (!Document(handle) || !Document(handle)->readerHandle)
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        const int code =
            PdfReaderMergePdfPages(Document(handle)->readerHandle, sourcePath, password, pageIndex);
        // An index of -1 becomes the range 0 to -1, the same one MergePdfFiles uses for whole
        // inputs; any other index, such as 3, becomes the single-page range 3 to 3.
        if (code == PDF_ERR_READ_DAMAGED)
            LogUnreadablePages("PDFCore_MergePdfPages", sourcePath, password, pageIndex == -1 ? 0 : pageIndex,
                               pageIndex);
        return code;
    });
}

int PDFCore_WriteDocument(PdfReaderDocument* handle, const char* outputPath, int flags) {
    if (!Document(handle) || !Document(handle)->readerHandle)
        return PDF_ERR_INVALID_ARGUMENT;
    return GuardedCode([&]() -> int {
        ReaderDocument* document = Document(handle);
        // The stored information is handed to the reader again right before writing, so the output
        // does not depend on the call made in PDFCore_CreateDocument.
        if (!document->documentInfo.empty())
            PdfReaderSetPdfInfo(document->readerHandle, document->documentInfo.c_str());
        return PdfReaderWritePdf(document->readerHandle, outputPath, flags, document->pdfVersion,
                                 KPDFR_STREAMS_COMPRESS);
    });
}

// Forgetting the handle first makes a second destruction do nothing.
void PDFCore_Destroy(PdfReaderDocument* handle) {
    GuardedVoid([&] {
        if (!handles::Remove(handle, HandleKind::ReaderDocument))
            return;
        auto* document = reinterpret_cast<ReaderDocument*>(handle);
        // The reader goes before the object that holds the only handle to it shown here. It is
        // absent when PDFCore_Init got none.
        if (document->readerHandle)
            DestroyPdfReader(document->readerHandle);
        delete document;
    });
}

} // extern "C"
