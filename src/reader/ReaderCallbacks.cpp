/*
 * Adapts the reader's callbacks to the host's, with the opaque context pointer carrying the state
 * between them. ReportValue stores a number that each later ForwardPage passes on, so it has to
 * run before the pages. DecodeInformation turns JSON into separate strings, and OutputFileWriter
 * sends finished bytes to a file.
 */
#include "reader/ReaderCallbacks.h"

#include "base/JsonText.h"
#include "platform/ReplacedFile.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace kestrel {

void ReportValue(void* context, int value) {
    static_cast<PageCallbackContext*>(context)->lastReportedValue = value;
}

int ForwardPage(int, void* context, const unsigned char* dib, int pageIndex, int width, int height,
                int bitsPerPixel, int dibSize, int dpi) {
    auto* page = static_cast<PageCallbackContext*>(context);
    if (page->hostCallback)
        page->hostCallback(page->userData, dib, pageIndex, width, height, bitsPerPixel, dibSize, dpi, 0,
                           page->lastReportedValue);
    return 0;
}

void DecodeInformation(void* context, const char* jsonText) {
    auto* decoder = static_cast<InfoDecoderContext*>(context);
    const auto root = json::Parse(jsonText ? jsonText : "");
    // Text that is not a JSON object ends here, without a call to the host.
    if (!root || !root->isObject())
        return;
    const Json::Value& version = json::Member(*root, "version");
    double versionNumber = 0;
    if (version.isNumeric()) {
        versionNumber = version.asDouble();
    } else if (version.isString()) {
        // Text such as "1.7" gives 1.7; text that does not start with a number gives 0.
        const std::string number = version.asString();
        // from_chars reads the decimal point whatever the locale says.
        if (std::from_chars(number.data(), number.data() + number.size(), versionNumber).ec != std::errc())
            versionNumber = 0;
    }
    auto text = [&](const char* key) {
        return json::String(json::Member(*root, key)).value_or(std::string());
    };
    // These named strings keep the c_str pointers valid until the callback returns; a missing key
    // arrives as empty text, not null.
    const std::string author = text("author"), creator = text("creator"), title = text("title"),
                      producer = text("producer"), subject = text("subject"), keywords = text("keyWords"),
                      created = text("creationDate"), modified = text("modifiedDate");
    if (decoder->callback)
        decoder->callback(decoder->userData, versionNumber, author.c_str(), title.c_str(), subject.c_str(),
                          keywords.c_str(), creator.c_str(), producer.c_str(), created.c_str(),
                          modified.c_str());
}

int OutputFileWriter(void* context, const unsigned char* bytes, size_t length) {
    platform::ReplacedFile output;
    if (!output.Open(static_cast<const char*>(context)))
        return 1;
    const bool written = length == 0 || std::fwrite(bytes, 1, length, output.Stream()) == length;
    // Commit runs only after a full write, so a short one returns 1 without putting the file in
    // place. A zero length still commits an empty output.
    return written && output.Commit() ? 0 : 1;
}

} // namespace kestrel
