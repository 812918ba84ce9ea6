#include "GreyPageFiles.h"

#include "PageFileNames.h"
#include "ReplacedFile.h"

#include <kestrelpdf/kestrelpdf.h>

#include <png.h>
#include <tiffio.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace kpdf {

namespace {

struct GreyPage {
    const std::string* pdf = nullptr;
    int width = 0, height = 0;
    std::vector<unsigned char> pixels; // top row first, one byte per pixel
};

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
    const size_t stride = (static_cast<size_t>(width) + 3) / 4 * 4;
    const size_t rows = 40 + 1024;
    if (bits != PDF_PIXEL_FORMAT_GREY || width <= 0 || height <= 0 ||
        static_cast<size_t>(dibSize) < rows + stride * height)
        return 1;
    page->width = width;
    page->height = height;
    page->pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(&page->pixels[static_cast<size_t>(y) * width], dib + rows + stride * (height - 1 - y),
                    width);
    return 0;
}

std::string Extension(const std::string& path) {
    const size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool WritePng(const GreyPage& page, const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(page.width);
    image.height = static_cast<png_uint_32>(page.height);
    image.format = PNG_FORMAT_GRAY;
    ReplacedFile file;
    return file.Open(path) &&
           png_image_write_to_stdio(&image, file.File(), 0, page.pixels.data(), 0, nullptr) != 0 &&
           file.Commit();
}

bool WriteJpeg(const GreyPage& page, const std::string& path, int quality) {
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const bool encoded =
        encoder && tjCompress2(encoder, page.pixels.data(), page.width, 0, page.height, TJPF_GRAY, &jpeg,
                               &size, TJSAMP_GRAY, std::clamp(quality, 1, 100), 0) == 0;
    const bool written = encoded && SaveFile(path, jpeg, size);
    tjFree(jpeg);
    if (encoder)
        tjDestroy(encoder);
    return written;
}

bool WriteTiff(const GreyPage& page, const std::string& path) {
    ReplacedFile file;
    if (!file.Open(path))
        return false;
    // libtiff closes the descriptor it is given: it gets a duplicate, the file stays ours to commit.
    const int descriptor = ::dup(::fileno(file.File()));
    TIFF* tiff = descriptor < 0 ? nullptr : TIFFFdOpen(descriptor, path.c_str(), "w");
    if (!tiff) {
        if (descriptor >= 0)
            ::close(descriptor);
        return false;
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, page.height);
    const tmsize_t size = static_cast<tmsize_t>(page.pixels.size());
    const bool written =
        TIFFWriteEncodedStrip(tiff, 0, const_cast<unsigned char*>(page.pixels.data()), size) == size &&
        TIFFFlush(tiff);
    TIFFClose(tiff);
    return written && file.Commit();
}

} // namespace

int WriteGreyPage(const std::string& pdf, int pageIndex, int dpi, const std::string& pattern, int quality,
                  const char* password) {
    GreyPage page;
    page.pdf = &pdf;
    const int code = ReadPdfPageFromFileStreamEx(&page, PDF_PIXEL_FORMAT_GREY, pageIndex, dpi, password,
                                                 SupplyPdf, nullptr, TakePage);
    if (code != PDF_OK)
        return code;
    if (page.pixels.empty())
        return PDF_ERR_READ_RENDER;
    const std::string path = PathForPage(pattern, pageIndex + 1);
    const std::string extension = Extension(path);
    bool written = false;
    if (extension == "jpg" || extension == "jpeg")
        written = WriteJpeg(page, path, quality);
    else if (extension == "tif" || extension == "tiff")
        written = WriteTiff(page, path);
    else
        written = WritePng(page, path);
    return written ? PDF_OK : PDF_ERR_READ_WRITE;
}

} // namespace kpdf
