// kpdf images: one PDF from image files, a page per image, through the page-making exports.
#include "Arguments.h"
#include "Commands.h"
#include "Failure.h"
#include "ImageNotes.h"
#include "JsonString.h"
#include "ProgressBar.h"
#include "ReplacedFile.h"
#include "SameFile.h"

#include <kestrelpdf/kestrelpdf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

namespace kpdf {

namespace {

// The configuration keys of the page option: a named size or W x H in points.
bool PageKeys(const std::string& page, std::string& keys, int& fixedWidth, int& fixedHeight) {
    struct Named {
        int pageType, width, height;
    };
    static const std::map<std::string, Named> kNamed = {{"a4", {2, 595, 842}},
                                                        {"a4-landscape", {3, 842, 595}},
                                                        {"a3", {4, 842, 1191}},
                                                        {"letter", {6, 612, 792}},
                                                        {"legal", {8, 612, 1008}}};
    if (page == "fit")
        return true;
    if (auto named = kNamed.find(page); named != kNamed.end()) {
        keys += ", \"pageType\": " + std::to_string(named->second.pageType);
        fixedWidth = named->second.width;
        fixedHeight = named->second.height;
        return true;
    }
    char* end = nullptr;
    const double width = std::strtod(page.c_str(), &end);
    if (end == page.c_str() || (*end != 'x' && *end != 'X'))
        return false;
    const char* rest = end + 1;
    const double height = std::strtod(rest, &end);
    if (end == rest || *end != '\0' || width < 1 || height < 1)
        return false;
    keys += ", \"pageType\": 1, \"pageWidth\": " + std::to_string(width) +
            ", \"pageHeight\": " + std::to_string(height);
    // The library takes whole points: so do the JPEGs kpdf embeds itself.
    fixedWidth = static_cast<int>(width);
    fixedHeight = static_cast<int>(height);
    return true;
}

// What a JPEG's headers say about the page it makes: frame size, resolution, EXIF orientation.
struct JpegFacts {
    int width = 0, height = 0;
    double xDpi = 0, yDpi = 0; // 0 when the file gives none
    int orientation = 1;
};

int Big16(const std::string& b, size_t at) {
    return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}

// What IFD0 of an APP1 Exif segment (TIFF layout, either byte order) says.
struct ExifFacts {
    bool present = false;
    int orientation = 1;
    double xDpi = 0, yDpi = 0;
};

ExifFacts ReadExif(const std::string& b, size_t start, size_t end) {
    ExifFacts facts;
    if (end - start < 14 || b.compare(start, 6, std::string("Exif\0\0", 6)) != 0)
        return facts;
    facts.present = true;
    const size_t tiff = start + 6;
    const bool little = b[tiff] == 'I';
    auto u16 = [&](size_t at) -> unsigned {
        if (at + 2 > end)
            return 0;
        const unsigned a = static_cast<unsigned char>(b[at]), c = static_cast<unsigned char>(b[at + 1]);
        return little ? a | c << 8 : a << 8 | c;
    };
    auto u32 = [&](size_t at) -> size_t {
        return little ? u16(at) | size_t(u16(at + 2)) << 16 : size_t(u16(at)) << 16 | u16(at + 2);
    };
    auto rational = [&](size_t entry) {
        const size_t at = tiff + u32(entry + 8);
        const size_t denominator = at + 8 <= end ? u32(at + 4) : 0;
        return denominator ? double(u32(at)) / double(denominator) : 0.0;
    };
    const size_t ifd = tiff + u32(tiff + 4);
    const unsigned entries = u16(ifd);
    double x = 0, y = 0, perUnit = 1; // inches unless the unit says centimetres
    for (unsigned i = 0; i < entries; ++i) {
        const size_t entry = ifd + 2 + 12 * size_t(i);
        if (entry + 12 > end)
            break;
        const unsigned tag = u16(entry), type = u16(entry + 2);
        if (tag == 0x0112 && type == 3) {
            const unsigned value = u16(entry + 8);
            facts.orientation = value >= 1 && value <= 8 ? int(value) : 1;
        } else if ((tag == 0x011A || tag == 0x011B) && type == 5) {
            (tag == 0x011A ? x : y) = rational(entry);
        } else if (tag == 0x0128 && type == 3) {
            const unsigned unit = u16(entry + 8);
            perUnit = unit == 3 ? 2.54 : unit == 2 || unit == 0 ? 1.0 : 0.0;
        }
    }
    facts.xDpi = x * perUnit;
    facts.yDpi = y * perUnit;
    return facts;
}

// The library's rule for a JPEG's resolution: the JFIF density when it has a unit, else the EXIF
// resolution, else none.
bool ReadJpegFacts(const std::string& b, JpegFacts& facts) {
    if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xFF || static_cast<unsigned char>(b[1]) != 0xD8)
        return false;
    double jfifX = 0, jfifY = 0;
    ExifFacts exif;
    size_t at = 2;
    while (at + 4 <= b.size() && static_cast<unsigned char>(b[at]) == 0xFF) {
        const int marker = static_cast<unsigned char>(b[at + 1]);
        const size_t length = static_cast<size_t>(Big16(b, at + 2));
        if (length < 2 || at + 2 + length > b.size())
            return false;
        const size_t body = at + 4, end = at + 2 + length;
        if (marker == 0xE0 && length >= 14 && b.compare(body, 5, std::string("JFIF\0", 5)) == 0) {
            const int units = static_cast<unsigned char>(b[body + 7]);
            const int x = Big16(b, body + 8), y = Big16(b, body + 10);
            if ((units == 1 || units == 2) && x > 0 && y > 0) {
                jfifX = units == 1 ? x : x * 2.54;
                jfifY = units == 1 ? y : y * 2.54;
            }
        } else if (marker == 0xE1 && !exif.present) {
            // Only the first Exif segment counts; XMP and other APP1 segments follow it.
            exif = ReadExif(b, body, end);
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (length < 8)
                return false;
            facts.height = Big16(b, body + 1);
            facts.width = Big16(b, body + 3);
            facts.orientation = exif.orientation;
            const bool jfif = jfifX > 0 && jfifY > 0;
            facts.xDpi = jfif ? jfifX : exif.xDpi;
            facts.yDpi = jfif ? jfifY : exif.yDpi;
            return facts.width > 0 && facts.height > 0;
        }
        at = end;
    }
    return false;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    // One read of the whole file: scans are megabytes, a character iterator would dominate the run. The
    // size comes from the file's status, not from seeking to its end and back (three calls a page).
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    std::ifstream input(path, std::ios::binary);
    if (error || !input || size > bytes.max_size())
        return false;
    bytes.resize(static_cast<size_t>(size));
    return static_cast<bool>(input.read(bytes.data(), static_cast<std::streamsize>(size)));
}

// A resolution as the library keeps it: in whole pixels per metre, then rounded to dots per inch.
int WholeDpi(double dpi) {
    if (!(dpi > 0) || dpi > 1e6)
        return 0;
    const auto perMetre = static_cast<uint32_t>(dpi / 0.0254 + 0.5);
    return static_cast<int>(std::floor(perMetre * 254.0 / 10000.0 + 0.5));
}

struct PageBox {
    double pageWidth, pageHeight, x, y, width, height;
};

// The page the library makes for an image (the same rules as its bitmap pages): the image's size at its
// resolution (300 dpi when unknown, 96 below 72), or the fixed size with the image fitted and centred.
PageBox PageFor(int width, int height, double fileXDpi, double fileYDpi, int fixedWidth, int fixedHeight) {
    if (fixedWidth > 0 && fixedHeight > 0) {
        PageBox box{double(fixedWidth), double(fixedHeight), 0, 0, double(fixedWidth), double(fixedHeight)};
        const double sx = double(fixedWidth) / width, sy = double(fixedHeight) / height;
        if (sy > sx) {
            box.height = std::floor(height * sx + 0.5);
            box.y = std::trunc((fixedHeight - box.height) / 2);
        } else {
            box.width = std::floor(width * sy + 0.5);
            box.x = std::trunc((fixedWidth - box.width) / 2);
        }
        return box;
    }
    int xDpi = WholeDpi(fileXDpi), yDpi = WholeDpi(fileYDpi);
    if (xDpi == 0 || yDpi == 0)
        xDpi = yDpi = 300;
    xDpi = xDpi < 72 ? 96 : xDpi;
    yDpi = yDpi < 72 ? 96 : yDpi;
    const double w = std::max(1, int(float(width * 72.0 / xDpi + 0.5)));
    const double h = std::max(1, int(float(height * 72.0 / yDpi + 0.5)));
    return {w, h, 0, 0, w, h};
}

struct Request {
    std::string config;
    std::string output;
    bool memory = false;
    int jpegMode = 0;
    bool jpegAllowed = true; // the compression leaves JPEGs as they are
    int fixedWidth = 0, fixedHeight = 0;
};

// Builds the writer configuration from the options; an error text when an option is not valid.
std::string BuildConfiguration(Arguments& arguments, Request& request) {
    // The configuration takes no Flate code: archival output (which flate asks for) turns LZW into Flate.
    static const std::map<std::string, int> kCompressions = {
        {"auto", PDF_COMPRESSION_AUTO}, {"g4", PDF_COMPRESSION_CCITT_G4},  {"lzw", PDF_COMPRESSION_LZW},
        {"jpeg", PDF_COMPRESSION_JPEG}, {"jp2", PDF_COMPRESSION_JPEG2000}, {"jbig2", PDF_COMPRESSION_JBIG2},
        {"flate", PDF_COMPRESSION_LZW}};
    static const std::map<std::string, int> kArchival = {{"1a", 1}, {"1b", 2}, {"2a", 3}, {"2b", 4}};
    const std::string compression = arguments.Value("--compression").value_or("auto");
    const auto code = kCompressions.find(compression);
    if (code == kCompressions.end())
        return "--compression is auto, jpeg, jp2, jbig2, g4, lzw or flate";
    std::string config = "{\"compression\": " + std::to_string(code->second);
    if (const auto pdfa = arguments.Value("--pdfa")) {
        const auto type = kArchival.find(*pdfa);
        if (type == kArchival.end())
            return "--pdfa is 1a, 1b, 2a or 2b";
        config += ", \"pdfOutputType\": " + std::to_string(type->second);
    } else if (compression == "flate") {
        return "--compression flate is the lossless encoding of PDF/A output: add --pdfa (or use lzw)";
    }
    const int quality = arguments.Integer("--quality", -1);
    if (quality != -1 && (quality < 0 || quality > 100))
        return "--quality is 0 to 100";
    // The library's own JPEG 2000 default is a small file; kpdf's is visually lossless (at least 38 dB
    // PSNR on photos, 40 and more on the pictures measured).
    constexpr int kVisuallyLosslessJp2 = 80;
    if (quality != -1)
        config += ", \"quality\": " + std::to_string(quality);
    else if (compression == "jp2")
        config += ", \"quality\": " + std::to_string(kVisuallyLosslessJp2);
    const int jpegMode = arguments.Integer("--jpeg-mode", 0);
    if (jpegMode < 0 || jpegMode > 2)
        return "--jpeg-mode is 0, 1 or 2";
    config += ", \"jpegMode\": " + std::to_string(jpegMode);
    request.jpegMode = jpegMode;
    request.jpegAllowed = (compression == "auto" || compression == "jpeg") && !arguments.Flag("--mrc");
    if (arguments.Flag("--mrc")) {
        const int sensitivity = arguments.Integer("--mrc-sensitivity", 50);
        const int level = arguments.Integer("--mrc-level", 50);
        if (sensitivity < 0 || sensitivity > 100 || level < 0 || level > 100)
            return "--mrc-sensitivity and --mrc-level are 0 to 100";
        config += ", \"docCompressor\": {\"enabled\": true, \"sensitivity\": " + std::to_string(sensitivity) +
                  ", \"compressLevel\": " + std::to_string(level) + "}";
    } else if (arguments.Value("--mrc-sensitivity") || arguments.Value("--mrc-level")) {
        return "--mrc-sensitivity and --mrc-level go with --mrc";
    }
    if (const auto version = arguments.Value("--pdf-version"))
        config += ", \"version\": " + JsonString(*version);
    if (!PageKeys(arguments.Value("--page").value_or("fit"), config, request.fixedWidth, request.fixedHeight))
        return "--page is fit, a4, a4-landscape, a3, letter, legal or WxH in points";
    static const std::pair<const char*, const char*> kInformation[] = {
        {"--title", "title"}, {"--author", "author"}, {"--subject", "subject"}, {"--keywords", "keyWords"}};
    for (const auto& [option, key] : kInformation)
        if (const auto value = arguments.Value(option))
            config += std::string(", \"") + key + "\": " + JsonString(*value);
    config += ", \"creator\": \"kpdf images\"}";
    request.config = config;
    return arguments.Error();
}

int SupplyPath(void* userData, void** buffer, size_t* size, BufferAllocator allocator, unsigned int,
               unsigned int) {
    const auto* path = static_cast<const std::string*>(userData);
    if (allocator(buffer, path->size() + 1) != PDF_OK)
        return PDF_ERR_NO_MEMORY;
    std::memcpy(*buffer, path->c_str(), path->size() + 1);
    *size = path->size() + 1;
    return PDF_OK;
}

struct MemoryOutput {
    const std::string& path;
    bool saved = false;
};

void SaveBytes(void* userData, const unsigned char* bytes, size_t length) {
    auto* output = static_cast<MemoryOutput*>(userData);
    output->saved = SaveFile(output->path, bytes, length);
}

bool Readable(const std::string& path) {
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fclose(file);
        return true;
    }
    return false;
}

int Finish(PdfWriter* writer, const Request& request) {
    int code = PDF_OK;
    if (request.memory) {
        MemoryOutput output{request.output};
        code = GetPdfStream(writer, SaveBytes, &output);
        if (code == PDF_OK && !output.saved)
            code = PDF_ERR_WRITER;
    } else {
        code = EndPdfFile(writer);
    }
    ReleasePdf(writer);
    return code == PDF_OK ? 0 : Fail("writing " + request.output, code);
}

// A JPEG embedded as it is when the library takes it so (the page-making exports decode every image): a
// page of the JPEG's upright size with the JPEG placed over it. False when the file is not a JPEG this
// path takes.
bool AddJpegPage(PdfWriter* writer, const Request& request, const std::string& path, int& code) {
    if (!request.jpegAllowed || request.jpegMode == 2)
        return false;
    std::string bytes;
    JpegFacts facts;
    if (!ReadWholeFile(path, bytes) || !ReadJpegFacts(bytes, facts))
        return false;
    // The library shows the picture upright in every mode: turned by the matrix when it embeds the JPEG,
    // turned pixels when it decodes it.
    const bool turned = facts.orientation >= 5;
    const PageBox box = turned ? PageFor(facts.height, facts.width, facts.yDpi, facts.xDpi,
                                         request.fixedWidth, request.fixedHeight)
                               : PageFor(facts.width, facts.height, facts.xDpi, facts.yDpi,
                                         request.fixedWidth, request.fixedHeight);
    PdfPage* page = AddPdfPage(writer, box.pageWidth, box.pageHeight);
    const std::string placement = "{\"imageWidth\": " + std::to_string(box.width) +
                                  ", \"imageHeight\": " + std::to_string(box.height) + ", \"position\": [" +
                                  std::to_string(box.x) + ", " + std::to_string(box.y) + "]}";
    code =
        AddImageToPage(writer, page, placement.c_str(), reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size(), PDF_COMPRESSION_AUTO);
    const int written = EndWritePdfPage(writer, page);
    if (code == PDF_OK)
        code = written;
    return true;
}

} // namespace

int ImagesCommand(int argc, char** argv) {
    Arguments arguments(argc, argv, 2,
                        {"-o", "--compression", "--quality", "--page", "--jpeg-mode", "--pdf-version",
                         "--pdfa", "--title", "--author", "--subject", "--keywords", "--mrc-sensitivity",
                         "--mrc-level"},
                        {"--memory", "-q", "--mrc"});
    if (!arguments.Error().empty())
        return UsageError("images", arguments.Error());
    if (arguments.Positional().empty() || !arguments.Value("-o"))
        return UsageError("images", "give the image files and -o OUTPUT.pdf");
    Request request;
    request.output = *arguments.Value("-o");
    if (const std::string problem = OutputIsAnInput(request.output, arguments.Positional()); !problem.empty())
        return UsageError("images", problem);
    request.memory = arguments.Flag("--memory");
    if (const std::string error = BuildConfiguration(arguments, request); !error.empty())
        return UsageError("images", error);
    for (const std::string& input : arguments.Positional())
        if (!Readable(input))
            return Fail(input, PDF_ERR_FILE_OPEN);
    int code = -1;
    PdfWriter* writer = request.memory
                            ? PDFInitFromJsonString(request.config.c_str(), ImageNotes::Record, &code)
                            : PDFInitForFileFromJsonString(request.config.c_str(), request.output.c_str(),
                                                           ImageNotes::Record, &code);
    if (!writer)
        return Fail(request.output, code);
    const auto& inputs = arguments.Positional();
    ProgressBar progress(static_cast<int>(inputs.size()), arguments.Flag("-q"));
    for (size_t i = 0; i < inputs.size(); ++i) {
        std::string path = inputs[i];
        ImageNotes::Clear();
        if (!AddJpegPage(writer, request, path, code))
            code = CreatePageFromImageFile(writer, &path, 1, SupplyPath);
        ImageNotes::Print(inputs[i]);
        if (code != PDF_OK) {
            std::string what = inputs[i];
            if (code == PDF_ERR_COLOUR_CLUSTER)
                what += std::string(" (") + GetColourClusterErrorString(writer) + ")";
            // An unfinished document leaves the output as it was.
            ReleasePdf(writer);
            return Fail(what, code,
                        code == PDF_ERR_IMAGE_LOAD ? ImageNotes::DecodingFailure() : std::string());
        }
        progress.Advance(static_cast<int>(i + 1));
    }
    return Finish(writer, request);
}

} // namespace kpdf
