/* What the guide's example programs share as hosts of the library. */
#ifndef KESTRELPDF_GUIDE_HOST_H
#define KESTRELPDF_GUIDE_HOST_H

#include <kestrelpdf/kestrelpdf.h>

#include <stdarg.h>
#include <stdio.h>

/* The log callback: the library hands over a printf format and its values, the host prints them. */
static inline void PrintLog(const char* format, ...) {
    va_list values;
    va_start(values, format);
    vfprintf(stderr, format, values);
    va_end(values);
}

/* Finishes the document of a file writer whose pages all went well, and frees the writer in any
 * case. Returns the exit status of the program. */
static inline int FinishFile(PdfWriter* writer, int result, const char* path) {
    if (result == PDF_OK)
        result = EndPdfFile(writer);
    ReleasePdf(writer);
    if (result != PDF_OK) {
        fprintf(stderr, "writing %s failed: %d\n", path, result);
        return 1;
    }
    printf("wrote %s\n", path);
    return 0;
}

#endif
