/* Counts the pages of existing PDF files, merges them into one, and renders the merged file's first
 * page to a bitmap in memory.
 * usage: read-and-merge OUTPUT.pdf INPUT.pdf... */
#include <kestrelpdf/kestrelpdf.h>

#include <stdio.h>
#include <string.h>

/* Hands the reader the path of the file to read, in a buffer made with the library's allocator. */
static int SupplyPath(void* userData, void** buffer, size_t* length, BufferAllocator allocator) {
    const char* path = userData;
    *length = strlen(path) + 1;
    if (allocator(buffer, *length) != PDF_OK)
        return PDF_ERR_NO_MEMORY;
    memcpy(*buffer, path, *length);
    return PDF_OK;
}

/* The document information, once, before the pages: {"version": 1.7, "title": ..., "pageCount": ...}. */
static void PrintInformation(void* userData, const char* json) {
    (void)userData;
    printf("information: %s\n", json);
}

/* One rendered page as a packed DIB, valid during the call; a non-zero result stops the rendering. */
static int PrintPage(void* userData, const unsigned char* dib, int dibSize, int pageIndex, int pageCount,
                     int width, int height, int bitsPerPixel) {
    (void)userData;
    (void)dib;
    printf("page %d of %d: %d x %d pixels, %d bits per pixel, %d bytes\n", pageIndex + 1, pageCount, width,
           height, bitsPerPixel, dibSize);
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s OUTPUT.pdf INPUT.pdf...\n", argv[0]);
        return 2;
    }
    const char* output = argv[1];
    const char* const* inputs = (const char* const*)(argv + 2);
    const int count = argc - 2;
    for (int i = 0; i < count; ++i) {
        int pages = 0;
        const int result = GetPDFFilePageCount(inputs[i], &pages, NULL);
        if (result != PDF_OK) {
            fprintf(stderr, "%s cannot be read: %d\n", inputs[i], result);
            return 1;
        }
        printf("%s: %d pages\n", inputs[i], pages);
    }
    /* Every page of every input, in order; no passwords (NULL, or one entry per input). */
    int result = MergePdfFiles(output, inputs, NULL, count);
    if (result != PDF_OK) {
        fprintf(stderr, "merging into %s failed: %d\n", output, result);
        return 1;
    }
    /* Page 0 at 36 dpi as 8-bit grey. The source callback hands over the path ("File" exports) or
     * the PDF bytes ("FileStream" exports). */
    result = ReadPdfPageFromFileEx((void*)output, PDF_PIXEL_FORMAT_GREY, 0, 36.0, NULL, SupplyPath,
                                   PrintInformation, PrintPage);
    if (result != PDF_OK) {
        fprintf(stderr, "rendering %s failed: %d\n", output, result);
        return 1;
    }
    return 0;
}
