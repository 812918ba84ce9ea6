/* The C side of the Python layer's overhead: the same calls the package makes, made directly.
 *   overhead files|jpeg|drawn RUNS OUTPUT.pdf IMAGE...
 * files: one CreatePageFromImageFile call per image (decoded and encoded); jpeg: each JPEG embedded as it
 * is on a page of its own (AddPdfPage, AddImageToPage, EndWritePdfPage); drawn: per image name a page
 * with a text and a path. Each run writes one PDF to OUTPUT.pdf; prints the CPU seconds of the thread for
 * every run (with KPDF_THREADS=1 the library works on the calling thread alone), which a loaded machine
 * changes less than the wall time. */
#define _POSIX_C_SOURCE 199309L /* clock_gettime of the thread's CPU time */
#include <kestrelpdf/kestrelpdf.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static int SupplyPath(void* userData, void** buffer, size_t* size, BufferAllocator allocator,
                      unsigned int count, unsigned int index) {
    const char* path = (const char*)userData;
    size_t length = strlen(path) + 1;
    (void)count;
    (void)index;
    if (allocator(buffer, length) != PDF_OK)
        return PDF_ERR_NO_MEMORY;
    memcpy(*buffer, path, length);
    *size = length;
    return PDF_OK;
}

static int Page(PdfWriter* writer, const char* mode, const char* image) {
    if (strcmp(mode, "files") == 0)
        return CreatePageFromImageFile(writer, (void*)image, 1, SupplyPath);
    PdfPage* page = AddPdfPage(writer, 595, 842);
    int code = PDF_OK;
    if (strcmp(mode, "jpeg") == 0) {
        /* The file mapped, not copied: the C side pays no more than it must for the bytes. */
        const int fd = open(image, O_RDONLY);
        struct stat facts;
        void* bytes = fd >= 0 && fstat(fd, &facts) == 0 && facts.st_size > 0
                          ? mmap(NULL, (size_t)facts.st_size, PROT_READ, MAP_PRIVATE, fd, 0)
                          : MAP_FAILED;
        code = bytes != MAP_FAILED
                   ? AddImageToPage(writer, page,
                                    "{\"position\": [0, 0], \"imageWidth\": 595, \"imageHeight\": 842}",
                                    bytes, (size_t)facts.st_size, PDF_COMPRESSION_AUTO)
                   : PDF_ERR_FILE_OPEN;
        if (bytes != MAP_FAILED)
            munmap(bytes, (size_t)facts.st_size);
        if (fd >= 0)
            close(fd);
    } else {
        code = AddTextToPage(writer, page,
                             "{\"text\": \"A line of text\", \"position\": [72, 770], \"fontSize\": 12}",
                             NULL, 0, "DejaVu Sans");
        if (code == PDF_OK)
            code = AddPathToPage(
                writer, page,
                "{\"segments\": [[72, 700, 2, false], [300, 700, 0, false]], \"lineWidth\": 1}");
    }
    int written = EndWritePdfPage(writer, page);
    return code == PDF_OK ? written : code;
}

int main(int argc, char** argv) {
    if (argc < 5)
        return fprintf(stderr, "usage: overhead files|jpeg|drawn RUNS OUTPUT.pdf IMAGE...\n"), 2;
    const int runs = atoi(argv[2]);
    for (int run = 0; run < runs; ++run) {
        struct timespec start, end;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        int code = PDF_OK;
        /* The configuration of the Python side: there JPEGs take the page-making export only with jpegMode 2.
         */
        const char* config = strcmp(argv[1], "files") == 0 ? "{\"compression\": 0, \"jpegMode\": 2}"
                                                           : "{\"compression\": 0, \"jpegMode\": 0}";
        PdfWriter* writer = PDFInitForFileFromJsonString(config, argv[3], NULL, &code);
        for (int i = 4; writer && code == PDF_OK && i < argc; ++i)
            code = Page(writer, argv[1], argv[i]);
        if (code == PDF_OK)
            code = EndPdfFile(writer);
        ReleasePdf(writer);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        if (code != PDF_OK)
            return fprintf(stderr, "failed: %d\n", code), 1;
        printf("%.6f\n", (end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9);
    }
    return 0;
}
