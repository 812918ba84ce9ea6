// Creates a memory writer from arbitrary configuration text, draws a line on a small page, finishes the
// document and touches every output byte so the sanitizers see it. Input: the configuration text.
#include "../WriterFuzzing.h"

#include <json/reader.h>
#include <kestrelpdf/kestrelpdf.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr size_t kMaxInput = 1 << 16;

const char kLine[] = "{\"segments\": [[10,10,2,false],[90,90,0,false]], \"lineWidth\": 2}";

// A configuration that turns the trace log on would have the harness create files wherever it names.
bool AsksForALogFile(const std::string& text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &root, nullptr) || !root.isObject())
            return false;
        const Json::Value options = root.get("logOptions", Json::Value());
        return options.isObject() && options.get("useLog", false) == true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput)
        return 0;
    const std::string configuration(reinterpret_cast<const char*>(data), size);
    if (AsksForALogFile(configuration))
        return 0;
    int code = 0;
    PdfWriter* writer = PDFInitFromJsonString(configuration.c_str(), nullptr, &code);
    if (!writer)
        return 0;
    PdfPage* page = AddPdfPage(writer, 100, 100);
    AddPathToPage(writer, page, kLine);
    EndWritePdfPage(writer, page);
    return fuzzing::ReadAndRelease(writer) == 0xFFFFFFFFu ? 1 : 0;
}
