// Draws random Unicode text, shaped and falling back to the installed faces, in an installed face or in
// font bytes of the input, and finishes the document. The input: a flags byte, then (with the font flag)
// a two-byte length and that many font bytes, else a byte that picks an installed face, then pairs of
// bytes that each pick a character from a range of interesting characters (scripts that shape, marks,
// bidirectional controls, surrogates...).
#include "content/DrawingStyle.h"
#include "content/PDFPage.h"
#include "content/TextDrawing.h"
#include "fonts/FindFont.h"
#include "fonts/UsedFontsRepository.h"
#include "interface/WriterInstance.h"

#include "../WriterFuzzing.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Takes the input apart from the front: flags, then the font or the pick of one, and whatever
// remains becomes text. The font bytes are registered with a fresh writer, the text is drawn in a
// single style on one page, and the page is committed before the document is finished. Only then
// are the output bytes read. The installed faces are the one thing kept from run to run.
constexpr size_t kLargestInput = 1 << 20;

// Bits of the first input byte, so they combine freely: 18 asks for kerning (2) and fallback (16).
// The top two bits are ignored.
enum Flags : uint8_t {
    kFontFromInput = 1,
    kKerning = 2,
    kSpacing = 4,
    kArchival = 8,
    kFallback = 16,
    kRotated = 32,
};

// An input picks its face by position modulo the length of this list, so adding or reordering
// entries changes what a stored input does.
const char* const kFaces[] = {
    "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf",
    "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1",
};

// First character and count of each range a pair of bytes picks from.
const std::pair<char32_t, char32_t> kRanges[] = {
    {0x20, 0x60},    {0x0600, 0x100}, {0x0590, 0x70}, {0x0900, 0x80},    {0x0980, 0x80},  {0x0B80, 0x80},
    {0x0E00, 0x80},  {0x0300, 0x70},  {0x200B, 0x05}, {0x202A, 0x05},    {0x2066, 0x04},  {0x4E00, 0x100},
    {0x1F600, 0x50}, {0x0030, 0x0A},  {0x06F0, 0x0A}, {0xFB00, 0x100},   {0xD800, 0x800}, {0xFFF0, 0x10},
    {0x0, 0x20},     {0x1000, 0x100}, {0x1780, 0x80}, {0x10FF00, 0x100}, {0x0378, 0x08},  {0x00A0, 0x60},
};

// Encodes by size alone and does not reject surrogates: 0xD800 becomes the bytes ED A0 80, which
// is not valid UTF-8, so ill-formed text reaches the drawing code as well.
void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string TextOf(const uint8_t* data, size_t size) {
    std::string text;
    constexpr size_t kRangeCount = sizeof kRanges / sizeof kRanges[0];
    for (size_t i = 0; i + 1 < size; i += 2) {
        // The first byte picks the range, the second the character in it: 3 and 5 give 0x0900 + 5
        // = 0x0905. A byte ends at 255, so a longer range yields only its first 256 characters. An
        // odd last byte is dropped.
        const auto& [first, count] = kRanges[data[i] % kRangeCount];
        AppendUtf8(first + data[i + 1] % count, text);
    }
    return text;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadFace(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The installed faces, read once for the whole run.
const std::vector<uint8_t>& Face(size_t index) {
    // Missing faces are stored as empty entries, which keeps the positions in step with kFaces and
    // stops the list from being loaded again. It does not grow after the first fill, so the
    // returned references stay valid.
    static std::vector<std::vector<uint8_t>> faces;
    if (faces.empty())
        for (const char* path : kFaces)
            faces.push_back(ReadFace(path));
    return faces[index % faces.size()];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > kLargestInput)
        return 0;
    const uint8_t flags = data[0];
    const uint8_t* rest = data + 1;
    size_t left = size - 1;
    const uint8_t* fontBytes = nullptr;
    size_t fontSize = 0;
    if (flags & kFontFromInput) {
        if (left < 2)
            return 0;
        // The length is big-endian and capped at what is left: a claimed 0x0102 (258) with 100
        // bytes behind it gives a 100-byte font and no text. The check above keeps left - 2 from
        // wrapping.
        fontSize = std::min<size_t>(left - 2, (rest[0] << 8) | rest[1]);
        fontBytes = rest + 2;
        rest += 2 + fontSize;
        left -= 2 + fontSize;
    } else {
        // The minimum input size of 2 guarantees this byte.
        const std::vector<uint8_t>& face = Face(rest[0]);
        fontBytes = face.data();
        fontSize = face.size();
        ++rest;
        --left;
    }
    int result = 0;
    std::unique_ptr<kestrel::WriterInstance> writer(kestrel::WriterInstance::Create(
        (flags & kArchival) ? "{\"pdfOutputType\": 4}" : "{}", nullptr, false, result));
    if (!writer || !writer->Engine())
        return 0;
    kestrel::UsedFontsRepository& fonts = writer->UsedFonts();
    kestrel::PDFUsedFont* font = fonts.GetFontForFile(fontBytes, fontSize, "Fuzzed", 0);
    if (font) {
        auto page = std::make_unique<kestrel::PDFPage>(kestrel::PDFRectangle{0, 0, 200, 200});
        kestrel::DrawingStyle style;
        style.kind = kestrel::DrawingStyle::Kind::Text;
        style.font = font;
        style.fontSize = 10;
        style.kerning = flags & kKerning;
        style.charSpace = (flags & kSpacing) ? 0.5 : 0;
        style.wordSpace = (flags & kSpacing) ? 2 : 0;
        style.rotate = (flags & kRotated) ? 30 : 0;
        style.text = TextOf(rest, left);
        const kestrel::SystemFontRequest request{"Fuzzed"};
        if (flags & kFallback)
            style.fallback = kestrel::FallbackFinderFor(fonts, *font, request);
        kestrel::DrawText(writer->Engine()->Document(), *page, style);
        // The page is moved away here, so all drawing on it has to come before.
        writer->CommitPage(std::move(page));
    }
    // Runs even when the font was refused, so a document without a page is finished too.
    writer->Finish();
    if (const kestrel::OutputMemoryStream* output = writer->MemoryOutput())
        fuzzing::TouchBytes(output->Data(), output->Size());
    return 0;
}
