/* Writes an archival (PDF/A-2b) document of several pages through the public C interface.
 * usage: write-pages OUTPUT.pdf [PAGES] */
#include <kestrelpdf/kestrelpdf.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

/* Opens a writer on the output path, adds 595 x 842 point pages one at a time, ending each before
   the next is added, then finishes the file and releases the writer. PrintLog is the callback
   handed over at creation and passes the printf-style messages on to stderr. One result code runs
   through it all: the first page that fails ends the loop and skips EndPdfFile, while ReleasePdf
   runs either way. */
static void PrintLog(const char *format, ...) {
    va_list values;
    va_start(values, format);
    vfprintf(stderr, format, values);
    va_end(values);
}

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s OUTPUT.pdf [PAGES]\n", argv[0]);
        return 2;
    }
    const int pages = argc > 2 ? atoi(argv[2]) : 3;
    const char *config = "{\"version\": 17, \"pdfOutputType\": 4, \"title\": \"Example pages\","
                         " \"author\": \"write-pages\", \"creator\": \"kestrelpdf example\"}";
    int result = 0;
    PdfWriter *writer = PDFInitForFileFromJsonString(config, argv[1], PrintLog, &result);
    if (!writer) {
        fprintf(stderr, "cannot start the writer: %d\n", result);
        return 1;
    }
    for (int i = 0; i < pages; ++i) {
        PdfPage *page = AddPdfPage(writer, 595, 842);
        /* Every second page is turned by 90 degrees: with the default of 3 pages that is page 2
           alone. */
        if (i % 2 == 1)
            SetPdfPageRotate(writer, page, 90);
        result = EndWritePdfPage(writer, page);
        if (result != PDF_OK) {
            fprintf(stderr, "page %d failed: %d\n", i + 1, result);
            break;
        }
    }
    if (result == PDF_OK)
        result = EndPdfFile(writer);
    ReleasePdf(writer);
    if (result != PDF_OK) {
        fprintf(stderr, "writing failed: %d\n", result);
        return 1;
    }
    printf("wrote %d pages to %s\n", pages, argv[1]);
    return 0;
}
