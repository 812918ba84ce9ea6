/*
 * Renders one PDF page to 8-bit grey and saves it as PNG, JPEG or TIFF, as the extension of the
 * output path decides. WriteGreyPage hands the PDF library a GreyPage as user data; SupplyPdf
 * reads the document bytes from it and TakePage puts the rendered pixels into it. One of the three
 * writers then encodes those pixels and records the resolution, which PNG and JPEG need patched
 * into the encoded bytes. The library's own error code is passed on, while any failure in a writer
 * becomes PDF_ERR_READ_WRITE.
 */
#include "GreyPageFiles.h"

#include "PageFileNames.h"
#include "ReplacedFile.h"

#include <kestrelpdf/kestrelpdf.h>

#include <png.h>
#include <tiffio.h>
#include <turbojpeg.h>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace kpdf {

namespace {

// Shared by both callbacks during one render. pdf is borrowed from the caller of WriteGreyPage,
// and pixels stays empty until TakePage accepts a page.
struct GreyPage {
    const std::string* pdf = nullptr;
    int width = 0, height = 0;
    std::vector<unsigned char> pixels; // top row first, one byte per pixel
};

// The buffer comes from the library's allocator, and the document is copied into it whole.
int SupplyPdf(void* userData, void** buffer, size_t* length, BufferAllocator allocator) {
    const std::string& pdf = *static_cast<GreyPage*>(userData)->pdf;
    if (allocator(buffer, pdf.size()) != PDF_OK)
        return PDF_ERR_NO_MEMORY;
    std::memcpy(*buffer, pdf.data(), pdf.size());
    *length = pdf.size();
    return PDF_OK;
}

// The 8-bit DIB is bottom-up with rows padded to four bytes and a 256-entry grey table.
int TakePage(void* userData, const unsigned char* dib, int dibSize, int, int, int width, int height,
             int bits) {
    auto* page = static_cast<GreyPage*>(userData);
    // A width of 5 gives a stride of 8.
    const size_t stride = (static_cast<size_t>(width) + 3) / 4 * 4;
    // 40 header bytes, then 256 table entries of 4 bytes. The table is not read: a pixel's index
    // is used as its grey level.
    const size_t rows = 40 + 1024;
    // Nothing is stored before the size check passes, because the copy below trusts width, height
    // and stride.
    if (bits != PDF_PIXEL_FORMAT_GREY || width <= 0 || height <= 0 ||
        static_cast<size_t>(dibSize) < rows + stride * height)
        return 1;
    page->width = width;
    page->height = height;
    page->pixels.resize(static_cast<size_t>(width) * height);
    // Output row 0 comes from the last stored row, and copying only width bytes drops the padding.
    for (int y = 0; y < height; ++y)
        std::memcpy(&page->pixels[static_cast<size_t>(y) * width], dib + rows + stride * (height - 1 - y),
                    width);
    return 0;
}

// Lower-cased, so "A.TIF" gives "tif". A dot in a folder name counts too: "a.b/page" gives
// "b/page", which matches no format and so ends up as PNG.
std::string Extension(const std::string& path) {
    const size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// A PNG with a pHYs chunk (the resolution in pixels per metre) right after its IHDR, where the
// simplified libpng interface writes none.
bool WritePng(const GreyPage& page, const std::string& path, int dpi) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(page.width);
    image.height = static_cast<png_uint_32>(page.height);
    image.format = PNG_FORMAT_GRAY;
    png_alloc_size_t size = 0;
    // With no buffer, libpng only reports the size needed; the second call does the writing and
    // sets size to the bytes written.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, page.pixels.data(), 0, nullptr))
        return false;
    std::vector<unsigned char> png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, page.pixels.data(), 0, nullptr))
        return false;
    // 33 bytes: the signature, then the length, type, data and CRC of IHDR. pHYs has to come
    // before the image data, and this is the first place it can go.
    const size_t afterHeader = 8 + 8 + 13 + 4; // signature, then the IHDR chunk
    if (size < afterHeader || std::memcmp(png.data() + 12, "IHDR", 4) != 0)
        return false;
    // 300 dpi gives 11811 pixels per metre, stored high byte first as 00 00 2E 23 for each axis.
    const auto perMetre = static_cast<uint32_t>(dpi / 0.0254 + 0.5);
    unsigned char chunk[4 + 4 + 9 + 4] = {0, 0, 0, 9, 'p', 'H', 'Y', 's'};
    for (int axis = 0; axis < 2; ++axis)
        for (int i = 0; i < 4; ++i)
            chunk[8 + 4 * axis + i] = static_cast<unsigned char>(perMetre >> (24 - 8 * i));
    chunk[16] = 1; // the unit is the metre
    // A PNG chunk's CRC covers its type and data but not its length, hence the start at byte 4 and
    // the 13 bytes.
    const uLong crc = crc32(crc32(0, nullptr, 0), chunk + 4, 4 + 9);
    for (int i = 0; i < 4; ++i)
        chunk[17 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    png.resize(size);
    png.insert(png.begin() + afterHeader, std::begin(chunk), std::end(chunk));
    return SaveFile(path, png.data(), png.size());
}

// A JFIF file whose density says dots per inch (turbojpeg writes the 1:1 aspect ratio without a unit).
bool WriteJpeg(const GreyPage& page, const std::string& path, int quality, int dpi) {
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // turbojpeg allocates the output itself because jpeg starts out null, so it is released with
    // tjFree below, whether or not encoding worked.
    const bool encoded =
        encoder && tjCompress2(encoder, page.pixels.data(), page.width, 0, page.height, TJPF_GRAY, &jpeg,
                               &size, TJSAMP_GRAY, std::clamp(quality, 1, 100), 0) == 0;
    // SOI, then the APP0 segment: length, "JFIF\0", version, units, X and Y density.
    const bool jfif =
        encoded && size > 18 && jpeg[2] == 0xFF && jpeg[3] == 0xE0 && std::memcmp(jpeg + 6, "JFIF", 5) == 0;
    if (jfif) {
        // Unit 1 is dots per inch. The densities are 16-bit, high byte first, so 300 is stored as
        // 1 and 44.
        jpeg[13] = 1;
        jpeg[14] = jpeg[16] = static_cast<unsigned char>(dpi >> 8);
        jpeg[15] = jpeg[17] = static_cast<unsigned char>(dpi & 0xFF);
    }
    const bool written = jfif && SaveFile(path, jpeg, size);
    tjFree(jpeg);
    if (encoder)
        tjDestroy(encoder);
    return written;
}

// userData is the output path given when the handler was set. Messages longer than the buffer are
// cut, and returning 1 tells libtiff the warning has been handled.
int PrintTiffWarning(TIFF*, void* userData, const char* module, const char* format, va_list values) {
    char message[1024];
    std::vsnprintf(message, sizeof message, format, values);
    std::fprintf(stderr, "kpdf: %s: libtiff: %s%s%s\n", static_cast<const std::string*>(userData)->c_str(),
                 module ? module : "", module ? ": " : "", message);
    return 1;
}

int IgnoreTiffMessage(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

bool WriteTiff(const GreyPage& page, const std::string& path, int dpi, bool quiet) {
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                         TIFFOpenOptionsFree);
    if (!options)
        return false;
    // A failure is told by kpdf with the file's name; what libtiff warns of is shown unless -q.
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), IgnoreTiffMessage, nullptr);
    // The handler keeps a pointer to path, which stays valid because the caller's string outlives
    // the TIFFClose below.
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), quiet ? IgnoreTiffMessage : PrintTiffWarning,
                                         const_cast<std::string*>(&path));
    ReplacedFile file;
    if (!file.Open(path))
        return false;
    // libtiff closes the descriptor it is given: it gets a duplicate, the file stays ours to commit.
    const int descriptor = ::dup(::fileno(file.File()));
    // libtiff owns the duplicate only once the open succeeds, so a failed open has to close it
    // here.
    TIFF* tiff = descriptor < 0 ? nullptr : TIFFFdOpenExt(descriptor, path.c_str(), "w", options.get());
    if (!tiff) {
        if (descriptor >= 0)
            ::close(descriptor);
        return false;
    }
    const bool tagged = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width) &&
                        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height) &&
                        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) &&
                        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) &&
                        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK) &&
                        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
                        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, page.height) &&
                        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
                        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(dpi)) &&
                        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(dpi));
    const tmsize_t size = static_cast<tmsize_t>(page.pixels.size());
    // The whole page is one strip, matching ROWSPERSTRIP. TIFFClose returns no result, so the
    // flush is what brings a late write error to light.
    const bool written =
        tagged &&
        TIFFWriteEncodedStrip(tiff, 0, const_cast<unsigned char*>(page.pixels.data()), size) == size &&
        TIFFFlush(tiff);
    // Closing comes before Commit, so libtiff is done with the file by then, and a failed write is
    // never committed.
    TIFFClose(tiff);
    return written && file.Commit();
}

} // namespace

// pageIndex counts from 0, while the number put into the file name counts from 1. quality matters
// only for JPEG and quiet only for TIFF; an unknown or absent extension gives PNG.
int WriteGreyPage(const std::string& pdf, int pageIndex, int dpi, const std::string& pattern, int quality,
                  const char* password, bool quiet) {
    GreyPage page;
    page.pdf = &pdf;
    const int code = ReadPdfPageFromFileStreamEx(&page, PDF_PIXEL_FORMAT_GREY, pageIndex, dpi, password,
                                                 SupplyPdf, nullptr, TakePage);
    if (code != PDF_OK)
        return code;
    // Covers a render that reports success without TakePage having stored a page.
    if (page.pixels.empty())
        return PDF_ERR_READ_RENDER;
    const std::string path = PathForPage(pattern, pageIndex + 1);
    const std::string extension = Extension(path);
    bool written = false;
    if (extension == "jpg" || extension == "jpeg")
        written = WriteJpeg(page, path, quality, dpi);
    else if (extension == "tif" || extension == "tiff")
        written = WriteTiff(page, path, dpi, quiet);
    else
        written = WritePng(page, path, dpi);
    return written ? PDF_OK : PDF_ERR_READ_WRITE;
}

} // namespace kpdf
