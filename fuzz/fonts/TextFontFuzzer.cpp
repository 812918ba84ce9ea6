// Registers the input as a font, draws texts in it (Latin, a bullet, Greek, CJK) and finishes the
// document: face opening, glyph lookup, measurement, subsetting and the font objects all see the bytes.
#include "content/DrawingStyle.h"
#include "content/PDFPage.h"
#include "content/TextDrawing.h"
#include "fonts/UsedFontsRepository.h"
#include "interface/WriterInstance.h"

#include "../WriterFuzzing.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

constexpr size_t kLargestInput = 1 << 20;

void DrawTexts(kestrel::WriterInstance& writer, kestrel::PDFUsedFont& font) {
    auto page = std::make_unique<kestrel::PDFPage>(kestrel::PDFRectangle{0, 0, 200, 200});
    kestrel::DrawingStyle style;
    style.kind = kestrel::DrawingStyle::Kind::Text;
    style.font = &font;
    style.fontSize = 10;
    for (const char* text :
         {"Hello, World", "\xE2\x80\xA2 \xCE\xA9\xCE\xB1", "\xE6\x97\xA5\xE6\x9C\xAC", "Hello"}) {
        style.text = text;
        style.y += 20;
        kestrel::DrawText(writer.Engine()->Document(), *page, style);
        font.MeasureText(text, 12);
    }
    writer.CommitPage(std::move(page));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kLargestInput)
        return 0;
    int result = 0;
    std::unique_ptr<kestrel::WriterInstance> writer(
        kestrel::WriterInstance::Create("{}", nullptr, false, result));
    if (!writer || !writer->Engine())
        return 0;
    kestrel::PDFUsedFont* font = writer->UsedFonts().GetFontForFile(data, size, "Fuzzed", 0);
    if (font)
        DrawTexts(*writer, *font);
    writer->Finish();
    if (const kestrel::OutputMemoryStream* output = writer->MemoryOutput())
        fuzzing::TouchBytes(output->Data(), output->Size());
    return 0;
}
