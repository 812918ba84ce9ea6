/* Draws text, paths and a note on an empty page, keeping the PDF in memory until it is done.
 * usage: text-and-paths OUTPUT.pdf [FONT_FAMILY]
 * The text is set in an installed font found by its family name (default "DejaVu Sans"). */
#include <kestrelpdf/kestrelpdf.h>

#include <stdio.h>

#include "guide_host.h"

struct Output {
    const char* path;
    int saved;
};

/* The whole PDF, handed over once by GetPdfStream; the bytes live only during this call. */
static void SaveToFile(void* userData, const unsigned char* bytes, size_t length) {
    struct Output* output = userData;
    FILE* file = fopen(output->path, "wb");
    if (!file)
        return;
    output->saved = fwrite(bytes, 1, length, file) == length;
    output->saved = fclose(file) == 0 && output->saved;
}

/* Each drawing call writes one content stream; a failure names the item. */
static int Check(int result, const char* what) {
    if (result != PDF_OK)
        fprintf(stderr, "%s failed: %d\n", what, result);
    return result == PDF_OK;
}

static int DrawPage(PdfWriter* writer, PdfPage* page, const char* font) {
    /* A frame 36 points inside the page: move (kind 2), lines (kind 0), the last one closing. */
    const char* frame = "{\"segments\": [[36, 36, 2, false], [559, 36, 0, false], [559, 806, 0, false],"
                        " [36, 806, 0, true]], \"strokeColor\": [0, 51, 102], \"lineWidth\": 1.5}";
    /* A translucent band: fill only (fillType 2, no stroke), alpha 96 of 255. */
    const char* band = "{\"segments\": [[36, 740, 2, false], [559, 740, 0, false], [559, 806, 0, false],"
                       " [36, 806, 0, true]], \"fillColor\": [255, 200, 0, 96], \"fillType\": 2,"
                       " \"isStroke\": false}";
    /* A curve: three kind-1 points make one Bezier segment (two control points, the end). */
    const char* curve = "{\"segments\": [[72, 500, 2, false], [200, 650, 1, false], [350, 350, 1, false],"
                        " [520, 500, 1, false]], \"strokeColor\": [200, 0, 0], \"lineWidth\": 3,"
                        " \"lineCap\": 1, \"dashArray\": [12, 6]}";
    const char* title = "{\"text\": \"kestrelpdf guide\", \"fontSize\": 28, \"position\": [72, 760],"
                        " \"fillColor\": [0, 51, 102]}";
    const char* body = "{\"text\": \"Text, paths and a note, drawn through the C interface.\","
                       " \"fontSize\": 12, \"position\": [72, 710]}";
    /* rotate turns clockwise: -90 runs the text upwards along the left margin. */
    const char* margin = "{\"text\": \"drawn with AddTextToPage\", \"fontSize\": 10,"
                         " \"position\": [28, 300], \"rotate\": -90, \"fillColor\": [128, 128, 128]}";
    const char* note = "{\"annot\": [{\"type\": \"Text\", \"rectangle\": [520, 700, 540, 720],"
                       " \"contents\": \"A note beside the text\", \"title\": \"Guide\","
                       " \"color\": [255, 200, 0], \"flags\": [\"print\", \"noZoom\", \"noRotate\"]}]}";
    return Check(AddPathToPage(writer, page, band), "band") &&
           Check(AddPathToPage(writer, page, frame), "frame") &&
           Check(AddPathToPage(writer, page, curve), "curve") &&
           Check(AddTextToPage(writer, page, title, NULL, 0, font), "title") &&
           Check(AddTextToPage(writer, page, body, NULL, 0, font), "body") &&
           Check(AddTextToPage(writer, page, margin, NULL, 0, font), "margin") &&
           Check(AddAnnotationToPage(writer, page, note), "note");
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s OUTPUT.pdf [FONT_FAMILY]\n", argv[0]);
        return 2;
    }
    const char* font = argc > 2 ? argv[2] : "DejaVu Sans";
    int result = PDF_OK;
    PdfWriter* writer = PDFInitFromJsonString("{\"title\": \"Text and paths\"}", PrintLog, &result);
    if (!writer) {
        fprintf(stderr, "cannot start the writer: %d\n", result);
        return 1;
    }
    PdfPage* page = AddPdfPage(writer, 595, 842); /* A4 in points */
    const int drawn = page && DrawPage(writer, page, font);
    /* Ending the page writes it and frees the handle, whatever happened on it. */
    result = EndWritePdfPage(writer, page);
    struct Output output = {argv[1], 0};
    if (drawn && result == PDF_OK)
        result = GetPdfStream(writer, SaveToFile, &output);
    ReleasePdf(writer);
    if (!drawn || result != PDF_OK || !output.saved) {
        fprintf(stderr, "writing %s failed: %d\n", argv[1], result);
        return 1;
    }
    printf("wrote %s\n", argv[1]);
    return 0;
}
