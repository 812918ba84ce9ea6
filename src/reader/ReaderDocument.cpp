/*
 * Filters a JSON object down to the version and information a document keeps, storing the latter
 * as JSON text again.
 */
#include "reader/ReaderDocument.h"

#include "base/JsonText.h"
#include "base/VersionText.h"

#include <json/writer.h>

namespace kestrel {

void ReaderDocument::ApplyReaderInfo(const std::string& jsonText) {
    const auto root = json::Parse(jsonText);
    if (!root || !root->isObject())
        return;
    const Json::Value& version = json::Member(*root, "version");
    std::optional<int> tenths = json::Integer(version);
    if (!tenths)
        if (auto text = json::String(version))
            tenths = VersionFromText(*text);
    // Versions are held in tenths, so 17 means PDF 1.7. A value outside 10 to 17 leaves pdfVersion
    // as it was.
    if (tenths && *tenths >= 10 && *tenths <= 17)
        pdfVersion = *tenths;
    Json::Value information(Json::objectValue);
    for (const char* key :
         {"author", "creator", "title", "producer", "subject", "keyWords", "creationDate", "modifiedDate"})
        if (auto text = json::String(json::Member(*root, key)))
            information[key] = *text;
    // The writer configuration's encryption settings, which the reader library reads from the same text.
    if (const Json::Value& encryption = json::Member(*root, "encryptOptions"); encryption.isObject())
        information["encryptOptions"] = encryption;
    // The new text replaces documentInfo whole, so keys from an earlier call are not merged in;
    // with nothing accepted, the earlier text stays.
    if (!information.empty())
        documentInfo = information.toStyledString();
}

} // namespace kestrel
