/* Pages made from bitmaps in memory, each with the same text watermark across it.
 * usage: watermark OUTPUT.pdf [PAGES] [FONT_FAMILY]
 * The bitmaps are packed DIBs (a 40-byte BITMAPINFOHEADER, a colour table, bottom-up rows), the
 * format scanners and the reader's page rendering hand over. */
#include <kestrelpdf/kestrelpdf.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "guide_host.h"

enum { kWidth = 850, kHeight = 1100, kDpi = 100, kHeaderSize = 40, kPaletteSize = 256 * 4 };

static void PutLe32(unsigned char* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = (unsigned char)(value >> (8 * i));
}

/* An 8-bit grey page at 100 dpi (612 x 792 points, US Letter): white paper with dark bars where
 * lines of text would be, a different number of them on each page. */
static void DrawGreyPage(unsigned char* dib, unsigned int pageIndex) {
    const uint32_t stride = (kWidth + 3) / 4 * 4;
    memset(dib, 0, kHeaderSize);
    PutLe32(dib, kHeaderSize);
    PutLe32(dib + 4, kWidth);
    PutLe32(dib + 8, kHeight); /* positive: the rows are stored bottom-up */
    dib[12] = 1;               /* planes */
    dib[14] = 8;               /* bits per pixel */
    PutLe32(dib + 20, stride * kHeight);
    PutLe32(dib + 24, (uint32_t)(kDpi / 0.0254 + 0.5)); /* pixels per metre */
    PutLe32(dib + 28, (uint32_t)(kDpi / 0.0254 + 0.5));
    unsigned char* palette = dib + kHeaderSize;
    for (int grey = 0; grey < 256; ++grey) {
        palette[4 * grey] = palette[4 * grey + 1] = palette[4 * grey + 2] = (unsigned char)grey;
        palette[4 * grey + 3] = 0;
    }
    unsigned char* rows = palette + kPaletteSize;
    const unsigned int lines = 10 + 5 * pageIndex;
    for (uint32_t row = 0; row < kHeight; ++row) {
        const uint32_t fromTop = kHeight - 1 - row;
        const int inLine = fromTop >= 100 && (fromTop - 100) / 30 < lines && (fromTop - 100) % 30 < 12;
        memset(rows + row * stride, 255, stride);
        if (inLine)
            memset(rows + row * stride + 100, 40, kWidth - 200);
    }
}

static int SupplyBitmap(void* userData, void** buffer, size_t* size, BufferAllocator allocator,
                        unsigned int count, unsigned int index) {
    (void)userData;
    (void)count;
    *size = kHeaderSize + kPaletteSize + (size_t)(kWidth + 3) / 4 * 4 * kHeight;
    if (allocator(buffer, *size) != PDF_OK)
        return PDF_ERR_NO_MEMORY;
    DrawGreyPage(*buffer, index);
    return PDF_OK;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s OUTPUT.pdf [PAGES] [FONT_FAMILY]\n", argv[0]);
        return 2;
    }
    const unsigned int pages = argc > 2 ? (unsigned int)atoi(argv[2]) : 3;
    const char* font = argc > 3 ? argv[3] : "DejaVu Sans";
    int result = PDF_OK;
    PdfWriter* writer =
        PDFInitForFileFromJsonString("{\"title\": \"Watermarked pages\"}", argv[1], PrintLog, &result);
    if (!writer) {
        fprintf(stderr, "cannot start the writer: %d\n", result);
        return 1;
    }
    /* Centred on the page (positionType 1), turned 45 degrees anticlockwise, 25% opaque. It is
     * painted on every page the CreatePageFromImage exports make from now on. */
    const char* mark = "{\"content\": \"DRAFT\", \"fontSize\": 120, \"color\": [200, 0, 0],"
                       " \"opacity\": 0.25, \"rotate\": -45, \"positionType\": 1}";
    result = SetTextWatermark(writer, mark, NULL, 0, font);
    if (result == PDF_OK)
        result = CreatePageFromImageDIB(writer, NULL, pages, SupplyBitmap);
    return FinishFile(writer, result, argv[1]);
}
