/* Writes one PDF page per image file: JPEG, PNG, TIFF (every page), GIF, BMP, WebP, ...
 * usage: image-pages OUTPUT.pdf IMAGE...
 * Each page is A4 with the image fitted and centred; the encoding is chosen per image. */
#include <kestrelpdf/kestrelpdf.h>

#include <stdio.h>
#include <string.h>

#include "guide_host.h"

struct Images {
    char** paths;
};

/* Hands image number index to the library: for the file export, its path, NUL-terminated, in a
 * buffer made with the library's allocator (the library frees it). */
static int SupplyPath(void* userData, void** buffer, size_t* size, BufferAllocator allocator,
                      unsigned int count, unsigned int index) {
    const struct Images* images = userData;
    const char* path = images->paths[index];
    (void)count;
    *size = strlen(path) + 1;
    if (allocator(buffer, *size) != PDF_OK)
        return PDF_ERR_NO_MEMORY;
    memcpy(*buffer, path, *size);
    return PDF_OK;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s OUTPUT.pdf IMAGE...\n", argv[0]);
        return 2;
    }
    /* compression 0: JBIG2 for black-and-white scans, JPEG for photos, LZW for palettes.
     * pageType 2: A4 pages. Without it each page takes its image's size at its resolution. */
    const char* config = "{\"compression\": 0, \"quality\": 85, \"pageType\": 2,"
                         " \"title\": \"Scanned pages\", \"creator\": \"image-pages example\"}";
    int result = PDF_OK;
    PdfWriter* writer = PDFInitForFileFromJsonString(config, argv[1], PrintLog, &result);
    if (!writer) {
        fprintf(stderr, "cannot start the writer: %d\n", result);
        return 1;
    }
    struct Images images = {argv + 2};
    result = CreatePageFromImageFile(writer, &images, (unsigned int)(argc - 2), SupplyPath);
    return FinishFile(writer, result, argv[1]);
}
