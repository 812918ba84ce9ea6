// Exports that read, render, merge and split existing PDF files.
#include "interface/ExportGuard.h"

#include <kestrelpdf/kestrelpdf.h>

using namespace kestrel;

namespace {

int Unavailable(const char* exportName) {
    return NotAvailable(exportName, PDF_ERR_READ_UNSUPPORTED);
}

} // namespace

extern "C" {

int GetPDFFilePageCount(const char* path, int*, const char*) {
    return path ? Unavailable("GetPDFFilePageCount") : PDF_ERR_INVALID_ARGUMENT;
}

int GetPDFStreamPageCount(const unsigned char* data, int, int*, const char*) {
    return data ? Unavailable("GetPDFStreamPageCount") : PDF_ERR_INVALID_ARGUMENT;
}

int GetPDFInfoFromPDFStream(void*, const unsigned char*, int, const char*, PdfInfoCallback) {
    return Unavailable("GetPDFInfoFromPDFStream");
}

int GetPdfType(const void*, int, int*, const char*) {
    return Unavailable("GetPdfType");
}

int ReadPdfPages(const void* pathOrData, long long, int, int, int, const char*, const char*, int) {
    return pathOrData ? Unavailable("ReadPdfPages") : PDF_ERR_INVALID_ARGUMENT;
}

int ReadPdfPageFromFile(void*, int, int, double, const char*, PdfSourceCallback source, PdfInfoJsonCallback,
                        PageImageCallback) {
    return source ? Unavailable("ReadPdfPageFromFile") : PDF_ERR_INVALID_ARGUMENT;
}

int ReadPdfPageFromFileStream(void*, int, int, double, const char*, PdfSourceCallback source,
                              PdfInfoJsonCallback, PageImageCallback) {
    return source ? Unavailable("ReadPdfPageFromFileStream") : PDF_ERR_INVALID_ARGUMENT;
}

int ReadPdfPageFromFileEx(void*, int, int, double, const char*, PdfSourceCallback source, PdfInfoJsonCallback,
                          PageImageExCallback) {
    return source ? Unavailable("ReadPdfPageFromFileEx") : PDF_ERR_INVALID_ARGUMENT;
}

int ReadPdfPageFromFileStreamEx(void*, int, int, double, const char*, PdfSourceCallback source,
                                PdfInfoJsonCallback, PageImageExCallback) {
    return source ? Unavailable("ReadPdfPageFromFileStreamEx") : PDF_ERR_INVALID_ARGUMENT;
}

int ReadAllPdfPageFromFile(void*, int, double, const char*, PdfSourceCallback source, PdfInfoJsonCallback,
                           PageImageCallback) {
    return source ? Unavailable("ReadAllPdfPageFromFile") : PDF_ERR_INVALID_ARGUMENT;
}

int ReadAllPdfPageFromFileStream(void*, int, double, const char*, PdfSourceCallback source,
                                 PdfInfoJsonCallback, PageImageCallback) {
    return source ? Unavailable("ReadAllPdfPageFromFileStream") : PDF_ERR_INVALID_ARGUMENT;
}

int ReadAllPdfPageFromFileEx(void*, int, double, const char*, PdfSourceCallback source, PdfInfoJsonCallback,
                             PageImageExCallback) {
    return source ? Unavailable("ReadAllPdfPageFromFileEx") : PDF_ERR_INVALID_ARGUMENT;
}

int ReadAllPdfPageFromFileStreamEx(void*, int, double, const char*, PdfSourceCallback source,
                                   PdfInfoJsonCallback, PageImageExCallback) {
    return source ? Unavailable("ReadAllPdfPageFromFileStreamEx") : PDF_ERR_INVALID_ARGUMENT;
}

int ReadPdfAnnot(const void*, long long, int, const char*, PdfInfoJsonCallback, void*) {
    return Unavailable("ReadPdfAnnot");
}

int MergePdfFiles(const char*, const char* const*, const char* const*, int) {
    return Unavailable("MergePdfFiles");
}

int SplitPdfFile(const char*, const char*, int, const char*, int) {
    return Unavailable("SplitPdfFile");
}

// Without a reader library a reader document holds nothing: its operations report 4 as for a
// document whose reader gave no handle.
PdfReaderDocument* PDFCore_Init(void) {
    Unavailable("PDFCore_Init");
    return nullptr;
}

int PDFCore_CreateDocument(PdfReaderDocument*, const char*) {
    return PDF_ERR_INVALID_ARGUMENT;
}

int PDFCore_MergePdfPages(PdfReaderDocument*, const char*, const char*, int) {
    return PDF_ERR_INVALID_ARGUMENT;
}

int PDFCore_WriteDocument(PdfReaderDocument*, const char*, int) {
    return PDF_ERR_INVALID_ARGUMENT;
}

void PDFCore_Destroy(PdfReaderDocument*) {}

} // extern "C"
