/* Compiled as C99 and as C++ (HeaderCheck.cpp) with every warning an error: the public header is valid
 * in both languages, PdfResultText names every result code, and the version macros hold the project's
 * version. */
#include <kestrelpdf/kestrelpdf.h>

#include <stdio.h>
#include <string.h>

/* Kept by hand: a result code missing from this list goes unchecked. */
static const int kCodes[] = {PDF_OK,
                             PDF_ERR_NO_MEMORY,
                             PDF_ERR_INVALID_ARGUMENT,
                             PDF_ERR_IMAGE_LOAD,
                             PDF_ERR_FILE_OPEN,
                             PDF_ERR_WRITER,
                             PDF_ERR_BIT_DEPTH,
                             PDF_ERR_PDF_VERSION,
                             PDF_ERR_ENCODE,
                             PDF_ERR_COMPRESSION,
                             PDF_ERR_ANNOTATION,
                             PDF_ERR_FONT,
                             PDF_ERR_COLOUR_CLUSTER,
                             PDF_ERR_READ_DAMAGED,
                             PDF_ERR_READ_PASSWORD,
                             PDF_ERR_READ_PAGE_RANGE,
                             PDF_ERR_READ_RENDER,
                             PDF_ERR_READ_WRITE,
                             PDF_ERR_READ_UNSUPPORTED};

/* Values that must have no text of their own. If the library starts to use one of them as a code,
   it has to move to the list above. */
static const int kUnknown[] = {-1, 2, 3, 5, 100, 600, 606, 609, 700, 800, 807, 0x7fffffff};

/* Returns 1 so that main can add it to its count and go on, which reports all mismatches in one
   run. */
static int Fail(const char* what, int code) {
    printf("%s: %d\n", what, code);
    return 1;
}

int main(void) {
    const size_t count = sizeof kCodes / sizeof kCodes[0];
    const char* unknown = PdfResultText(-1);
    char version[64];
    int failures = 0;
    size_t i, j;
    for (i = 0; i < count; ++i) {
        const char* text = PdfResultText(kCodes[i]);
        if (text == NULL || text[0] == '\0' || strcmp(text, unknown) == 0)
            failures += Fail("no text of its own for code", kCodes[i]);
        /* Comparing with the earlier codes alone covers each pair once: for i = 2, j takes 0 and
           1. */
        for (j = 0; j < i; ++j)
            if (strcmp(text, PdfResultText(kCodes[j])) == 0)
                failures += Fail("the text of another code for code", kCodes[i]);
    }
    for (i = 0; i < sizeof kUnknown / sizeof kUnknown[0]; ++i)
        if (strcmp(PdfResultText(kUnknown[i]), "unknown result code") != 0)
            failures += Fail("a text for the unknown code", kUnknown[i]);
    /* The string is rebuilt from the three numbers and has to equal both the header's own string
       and EXPECTED_VERSION, a string literal defined outside this file. */
    snprintf(version, sizeof version, "%d.%d.%d", KESTRELPDF_VERSION_MAJOR, KESTRELPDF_VERSION_MINOR,
             KESTRELPDF_VERSION_PATCH);
    if (strcmp(version, KESTRELPDF_VERSION_STRING) != 0 || strcmp(version, EXPECTED_VERSION) != 0)
        failures += Fail("version macros disagree with " EXPECTED_VERSION ", KESTRELPDF_VERSION is",
                         KESTRELPDF_VERSION);
    /* Version 1.2.3 gives 10203. Versions compare correctly as numbers only while minor and patch
       stay below 100: 1.100.0 would give 20000, the same as 2.0.0. */
    if (KESTRELPDF_VERSION !=
        KESTRELPDF_VERSION_MAJOR * 10000 + KESTRELPDF_VERSION_MINOR * 100 + KESTRELPDF_VERSION_PATCH)
        failures += Fail("KESTRELPDF_VERSION does not compare", KESTRELPDF_VERSION);
    return failures == 0 ? 0 : 1;
}
