/*
 * Makes one-page PDFs in memory from synthetic bitmaps and reads back rendered pixels. Dib builds
 * the bitmap and Config the JSON; MakePage loads a writer library, hands both to its exported
 * functions and returns an Outcome. During that call the library pulls the bitmap through
 * SupplyDib and logs through Record, which appends to the list behind Messages. That list lasts as
 * long as the process and MakePage does not empty it, so a test that looks for a message clears it
 * first. Pixel renders a finished PDF with mutool, and Near compares the colour it returns.
 */
#include "ClusteredPageHarness.h"

#include "PdfCheck.h"
#include "TempFolder.h"

#include <kestrelpdf/kestrelpdf.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

// The exports of one copy of the writer, loaded by path so it looks for its compressor beside it.
struct Writer {
    void* module = nullptr;
    decltype(&PDFInitFromJsonString) init = nullptr;
    decltype(&CreatePageFromImageDIB) pagesFromDibs = nullptr;
    decltype(&GetPdfStream) stream = nullptr;
    decltype(&GetColourClusterErrorString) clusterError = nullptr;
    decltype(&ReleasePdf) release = nullptr;

    // RTLD_NOW makes unresolved symbols fail here instead of at a later call. After a failed load
    // the function pointers stay null, so module has to be tested before they are used.
    explicit Writer(const char* path) : module(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
        if (!module)
            return;
        init = reinterpret_cast<decltype(init)>(dlsym(module, "PDFInitFromJsonString"));
        pagesFromDibs = reinterpret_cast<decltype(pagesFromDibs)>(dlsym(module, "CreatePageFromImageDIB"));
        stream = reinterpret_cast<decltype(stream)>(dlsym(module, "GetPdfStream"));
        clusterError = reinterpret_cast<decltype(clusterError)>(dlsym(module, "GetColourClusterErrorString"));
        release = reinterpret_cast<decltype(release)>(dlsym(module, "ReleasePdf"));
    }
};

void Record(const char* format, ...) {
    char text[1024];
    va_list values;
    va_start(values, format);
    // Longer messages are cut to 1023 characters and still end in a null.
    std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    Messages().push_back(text);
}

int SupplyDib(void* userData, void** buffer, size_t* size, BufferAllocator allocator, unsigned int,
              unsigned int) {
    // The two unnamed arguments are ignored, so the same bitmap is supplied whatever they hold.
    const std::string& dib = *static_cast<const std::string*>(userData);
    if (allocator(buffer, dib.size()) != 0)
        return 1;
    std::memcpy(*buffer, dib.data(), dib.size());
    *size = dib.size();
    return 0;
}

} // namespace

std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
}

std::string Dib(int width, int height, int bits, int dpi) {
    // Rows are padded to a multiple of 4 bytes: 10 pixels at 24 bits fill 30 bytes and take 32.
    const int stride = (width * bits + 31) / 32 * 4;
    const int tableEntries = bits <= 8 ? (1 << bits) : 0;
    // The 0x80 filler makes 24-bit pixels mid grey and 8-bit pixels point at table entry 128.
    std::string dib(40 + tableEntries * 4 + static_cast<size_t>(stride) * height, '\x80');
    // Writes the low bytes of value in little-endian order, whatever the host's byte order.
    auto put = [&](size_t at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            dib[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(0, 40, 4);
    put(4, static_cast<uint32_t>(width), 4);
    put(8, static_cast<uint32_t>(height), 4);
    put(12, 1, 2);
    put(14, static_cast<uint32_t>(bits), 2);
    put(16, 0, 4);
    put(20, static_cast<uint32_t>(stride * height), 4);
    // Resolution is stored in pixels per metre, rounded: 72 dpi gives 2834.64, stored as 2835.
    put(24, static_cast<uint32_t>(dpi * 39.37 + 0.5), 4);
    put(28, static_cast<uint32_t>(dpi * 39.37 + 0.5), 4);
    put(32, static_cast<uint32_t>(tableEntries), 4);
    put(36, 0, 4);
    for (int i = 0; i < tableEntries; ++i) {
        // An even ramp from black to white: 0 and 255 at 1 bit, 0 to 255 in steps of one at 8
        // bits.
        const uint8_t grey = static_cast<uint8_t>(i * 255 / (tableEntries - 1));
        put(40 + i * 4, grey | grey << 8 | grey << 16, 4);
    }
    return dib;
}

Outcome MakePage(const char* writerPath, const std::string& config, const std::string& dib) {
    Writer writer(writerPath);
    Outcome outcome;
    if (!writer.module || !writer.init) {
        ADD_FAILURE() << "cannot load " << writerPath << ": " << dlerror();
        return outcome;
    }
    int code = -1;
    PdfWriter* handle = writer.init(config.c_str(), Record, &code);
    EXPECT_EQ(code, PDF_OK);
    // The result is only recorded, so a failed page still goes on to the document that the failure
    // tests inspect.
    outcome.result = writer.pagesFromDibs(handle, const_cast<std::string*>(&dib), 1, SupplyDib);
    outcome.clusterError = writer.clusterError(handle);
    writer.stream(
        handle,
        [](void* target, const unsigned char* bytes, size_t length) {
            static_cast<std::string*>(target)->assign(reinterpret_cast<const char*>(bytes), length);
        },
        &outcome.pdf);
    writer.release(handle);
    return outcome;
}

std::string Config(const std::string& compressor, const std::string& extra) {
    // Both arguments must bring their own leading comma, as in ", \"pageType\": 2", because they
    // are pasted in directly.
    return "{\"docCompressor\": {\"enabled\": true" + compressor + "}" + extra + "}";
}

std::string Pixel(const std::string& pdf, int x, int y) {
    kpdftest::TempFolder folder;
    kpdftest::WriteFile(folder.Path("page.pdf"), pdf);
    kpdftest::Run("mutool draw -q -r 72 -c rgb -o " + kpdftest::Quote(folder.Path("page.ppm")) + " " +
                  kpdftest::Quote(folder.Path("page.pdf")));
    const std::string image = kpdftest::ReadFile(folder.Path("page.ppm"));
    // "P6\n<w> <h>\n255\n" then the pixels
    size_t at = 0;
    int width = 0;
    for (int field = 0; field < 4 && at < image.size(); ++field) {
        const size_t end = image.find_first_of(" \n", at);
        if (field == 1)
            width = std::stoi(image.substr(at, end - at));
        at = end + 1;
    }
    // In a 64 x 48 image the header takes 13 bytes, so pixel (20, 12) starts at 13 + (12 * 64 +
    // 20) * 3 = 2377.
    const size_t offset = at + (static_cast<size_t>(y) * width + x) * 3;
    return offset + 3 <= image.size() ? image.substr(offset, 3) : std::string();
}

bool Near(const std::string& rgb, int r, int g, int b, int tolerance) {
    // The casts keep channel values above 127 from turning negative where char is signed. An empty
    // result from Pixel fails the size test and is near nothing.
    return rgb.size() == 3 && std::abs(static_cast<unsigned char>(rgb[0]) - r) <= tolerance &&
           std::abs(static_cast<unsigned char>(rgb[1]) - g) <= tolerance &&
           std::abs(static_cast<unsigned char>(rgb[2]) - b) <= tolerance;
}
