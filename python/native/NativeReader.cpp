/*
 * Runs the library's reading calls on a document given as a path or as bytes, and returns result
 * codes with the values found. Page count, kind, merge and split are direct calls. Information and
 * Render go through ReadOne, where the library asks SupplyInput for the document and reports back
 * through KeepInformation and KeepPage, which fill a Received on the caller's stack. Annotations
 * passes the document directly but collects its JSON in a Received as well. The functions clear
 * the thread's log lines first, so what is logged afterwards belongs to that call.
 */
#include "NativeReader.h"

#include "LogLines.h"

#include <kestrelpdf/kestrelpdf.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace kpdfpy {

namespace {

const void* PathOrData(const PdfInput& input) {
    return input.isPath ? static_cast<const void*>(input.path.c_str()) : input.bytes.data();
}

// What a read-to-image call hands back through its callbacks.
struct Received {
    // Borrowed, and set by ReadOne before the library can ask for the source.
    const PdfInput* input = nullptr;
    bool hasInformation = false;
    std::string information;
    bool hasPage = false;
    RenderedPage page;
};

// Copies the source into a buffer from the library's allocator. A path is marked by length 0:
// "a.pdf" takes 6 bytes with its terminator and reports 0, while a 5-byte document also takes 6
// but reports 5.
int SupplyInput(void* userData, void** buffer, size_t* length, BufferAllocator allocator) {
    const PdfInput& input = *static_cast<const Received*>(userData)->input;
    const std::string_view bytes = input.isPath ? std::string_view(input.path) : input.bytes;
    if (allocator(buffer, bytes.size() + 1) != PDF_OK)
        return PDF_ERR_NO_MEMORY;
    std::memcpy(*buffer, bytes.data(), bytes.size());
    static_cast<char*>(*buffer)[bytes.size()] = '\0';
    *length = input.isPath ? 0 : bytes.size();
    return PDF_OK;
}

// Copies the text, so nothing depends on the library's buffer after the callback returns. Null
// JSON counts as no information.
void KeepInformation(void* userData, const char* json) {
    auto* received = static_cast<Received*>(userData);
    received->hasInformation = json != nullptr;
    received->information = json ? json : "";
}

// Built byte by byte, so neither alignment nor the host's byte order matters. The casts come first
// because shifting a promoted byte by 24 could overflow an int.
uint32_t Little32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Unpacks the packed DIB of a rendered page (bottom-up rows padded to 4 bytes, BGR or a grey palette)
// into top-down RGB or grey rows; false when the DIB is not one of those.
bool Unpack(const unsigned char* dib, size_t size, int width, int height, int bits, RenderedPage& page) {
    // The fields read below end at byte 36, so a full 40-byte header must be there first.
    if (size < 40 || width <= 0 || height <= 0 || (bits != 8 && bits != 24))
        return false;
    const size_t header = Little32(dib);
    // A colour count of 0 in an 8-bit DIB means the full 256 entries. With a 40-byte header the
    // pixels then start at 40 + 256 * 4 = 1064.
    const size_t paletteEntries = bits == 8 ? (Little32(dib + 32) ? Little32(dib + 32) : 256) : 0;
    const size_t channels = bits == 8 ? 1 : 3;
    // Rounds the row up to a multiple of 4: 5 pixels of 24 bits are 15 bytes, and (15 + 3) & ~3
    // gives 16.
    const size_t stride = (size_t(width) * bits / 8 + 3) & ~size_t(3);
    const size_t start = header + paletteEntries * 4;
    // The order matters: size - start is taken only once start is known to fit. Dividing by the
    // stride, rather than multiplying it by the height, keeps a huge height from overflowing the
    // test.
    if (paletteEntries > 256 || start > size || (size - start) / stride < size_t(height))
        return false;
    const unsigned char* palette = dib + header;
    page.width = width;
    page.height = height;
    page.channels = static_cast<int>(channels);
    page.pixels.resize(size_t(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        // The DIB's last row is the top of the page, so output row 0 reads source row height - 1.
        const unsigned char* row = dib + start + size_t(height - 1 - y) * stride;
        unsigned char* out = page.pixels.data() + size_t(y) * width * channels;
        if (channels == 3) {
            for (int x = 0; x < width; ++x, row += 3, out += 3) {
                out[0] = row[2];
                out[1] = row[1];
                out[2] = row[0];
            }
        } else {
            // An entry has 4 bytes, and its first one is enough because the colour bytes of a grey
            // are equal. An index beyond the palette becomes black instead of reading past it.
            for (int x = 0; x < width; ++x)
                out[x] = row[x] < paletteEntries ? palette[row[x] * 4] : 0;
        }
    }
    return true;
}

int KeepPage(void* userData, const unsigned char* dib, int dibSize, int, int, int width, int height,
             int bitsPerPixel) {
    auto* received = static_cast<Received*>(userData);
    // A page that can't be unpacked is not reported to the library. It leaves hasPage false, which
    // Render turns into an error.
    received->hasPage =
        dib && dibSize > 0 &&
        Unpack(dib, static_cast<size_t>(dibSize), width, height, bitsPerPixel, received->page);
    return 0;
}

// received must outlive the call, as the callbacks write to it. A null info means that the caller
// wants no information.
int ReadOne(Received& received, const PdfInput& input, const char* password, int pixelFormat, int pageIndex,
            double dpi, PdfInfoJsonCallback info) {
    received.input = &input;
    // The exports pass one user pointer to the source, information and page callbacks alike.
    auto read = input.isPath ? ReadPdfPageFromFileEx : ReadPdfPageFromFileStreamEx;
    return read(&received, pixelFormat, pageIndex, dpi, password, SupplyInput, info, KeepPage);
}

} // namespace

std::pair<int, int> PageCount(const PdfInput& input, const char* password) {
    ClearLogLines();
    int count = 0;
    int code = PDF_OK;
    // The stream call takes its size as an int, so empty and larger inputs are refused before the
    // cast.
    if (input.isPath)
        code = GetPDFFilePageCount(input.path.c_str(), &count, password);
    else if (input.bytes.empty() || input.bytes.size() > INT_MAX)
        code = PDF_ERR_READ_DAMAGED;
    else
        code = GetPDFStreamPageCount(reinterpret_cast<const unsigned char*>(input.bytes.data()),
                                     static_cast<int>(input.bytes.size()), &count, password);
    return {code, count};
}

std::pair<int, int> Kind(const PdfInput& input, const char* password) {
    ClearLogLines();
    int flags = 0;
    if (!input.isPath && (input.bytes.empty() || input.bytes.size() > INT_MAX))
        return {PDF_ERR_READ_DAMAGED, 0};
    // For a path the size is 0 and the pointer is to the path text.
    const int size = input.isPath ? 0 : static_cast<int>(input.bytes.size());
    return {GetPdfType(PathOrData(input), size, &flags, password), flags};
}

std::pair<int, std::string> Information(const PdfInput& input, const char* password) {
    ClearLogLines();
    Received received;
    // A page index past any document's end: the information comes first, and no page is rendered.
    const int code = ReadOne(received, input, password, PDF_PIXEL_FORMAT_GREY, INT_MAX, 72, KeepInformation);
    // JSON that arrived counts as success whatever the code, since the page index is out of range
    // on purpose. Without JSON, even PDF_OK is turned into an error.
    if (received.hasInformation)
        return {PDF_OK, std::move(received.information)};
    return {code == PDF_OK ? PDF_ERR_READ_DAMAGED : code, std::string()};
}

std::pair<int, RenderedPage> Render(const PdfInput& input, const char* password, int pageIndex, double dpi,
                                    bool grey) {
    ClearLogLines();
    Received received;
    int code = ReadOne(received, input, password, grey ? PDF_PIXEL_FORMAT_GREY : PDF_PIXEL_FORMAT_BGR,
                       pageIndex, dpi, nullptr);
    // The library can succeed without delivering a usable page, and the caller must not take an
    // empty page for a result.
    if (code == PDF_OK && !received.hasPage)
        code = PDF_ERR_READ_RENDER;
    return {code, std::move(received.page)};
}

std::pair<int, std::string> Annotations(const PdfInput& input, const char* password, int pageIndex) {
    ClearLogLines();
    Received received;
    if (!input.isPath && input.bytes.empty())
        return {PDF_ERR_READ_DAMAGED, std::string()};
    // This call takes a 64-bit size, so the INT_MAX limit of the other byte calls is not needed.
    const long long size = input.isPath ? 0 : static_cast<long long>(input.bytes.size());
    const int code = ReadPdfAnnot(PathOrData(input), size, pageIndex, password, KeepInformation, &received);
    return {code, std::move(received.information)};
}

int Merge(const std::string& output, const std::vector<std::string>& inputs,
          const std::vector<std::optional<std::string>>& passwords) {
    ClearLogLines();
    // The two lists are read by the same index, so they must be equally long.
    if (inputs.empty() || inputs.size() > INT_MAX || passwords.size() != inputs.size())
        return PDF_ERR_INVALID_ARGUMENT;
    // These arrays hold pointers into inputs and passwords, which stay unchanged during the call.
    // A file without a password gets a null entry, keeping the positions in step.
    std::vector<const char*> paths, secrets;
    for (size_t i = 0; i < inputs.size(); ++i) {
        paths.push_back(inputs[i].c_str());
        secrets.push_back(passwords[i] ? passwords[i]->c_str() : nullptr);
    }
    return MergePdfFiles(output.c_str(), paths.data(), secrets.data(), static_cast<int>(inputs.size()));
}

int Split(const std::string& input, const char* password, int firstPage, int lastPage,
          const std::string& output) {
    ClearLogLines();
    // The library takes the output path between the two page numbers.
    return SplitPdfFile(input.c_str(), password, firstPage, output.c_str(), lastPage);
}

} // namespace kpdfpy
