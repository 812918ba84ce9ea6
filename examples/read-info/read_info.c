/* Prints the page count, the content kinds and the document information of a PDF file through the
 * reader library's C interface.
 * usage: read-info INPUT.pdf [PASSWORD] */
#include <kestrelpdf/kestrelpdfr.h>

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

static void PrintJson(void* context, const char* json) {
    (void)context;
    printf("information: %s\n", json);
}

/* The whole file in memory (the reader functions take the bytes of a PDF), or null. */
static unsigned char* ReadWholeFile(const char* path, int* size) {
    FILE* file = fopen(path, "rb");
    if (!file)
        return NULL;
    unsigned char* bytes = NULL;
    long length = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
    if (length > 0 && length <= INT_MAX && fseek(file, 0, SEEK_SET) == 0) {
        bytes = malloc((size_t)length);
        if (bytes && fread(bytes, 1, (size_t)length, file) != (size_t)length) {
            free(bytes);
            bytes = NULL;
        }
    }
    fclose(file);
    *size = (int)length;
    return bytes;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s INPUT.pdf [PASSWORD]\n", argv[0]);
        return 2;
    }
    const char* password = argc > 2 ? argv[2] : NULL;
    int size = 0;
    unsigned char* bytes = ReadWholeFile(argv[1], &size);
    if (!bytes) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    int pages = 0;
    int kinds = 0;
    int result = GetPdfFileStreamPageCount(bytes, size, &pages, password);
    if (result == 0)
        result = GetPdfContentType(bytes, size, &kinds, password);
    if (result == 0) {
        printf("pages: %d\n", pages);
        printf("text: %s, images: %s, scan: %s, archival: %s\n", kinds & KPDFR_KIND_TEXT ? "yes" : "no",
               kinds & KPDFR_KIND_IMAGES ? "yes" : "no", kinds & KPDFR_KIND_SCAN ? "yes" : "no",
               kinds & KPDFR_KIND_PDFA ? "yes" : "no");
        result = ReadPDFStreamInfoAsJson(bytes, size, password, NULL, PrintJson);
    }
    free(bytes);
    if (result != 0) {
        fprintf(stderr, "reading %s failed: %d\n", argv[1], result);
        return 1;
    }
    return 0;
}
