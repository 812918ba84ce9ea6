/*
 * Turns PDF bytes into a JSON tree by writing them to a temporary file, running qpdf on it and
 * parsing the output. The lookups then walk that tree.
 */
#include "QpdfObjects.h"

#include "PdfCheck.h"
#include "TempFolder.h"

#include <json/reader.h>

#include <memory>

QpdfObjects::QpdfObjects(const std::string& pdfBytes) {
    kpdftest::TempFolder folder;
    const std::string path = folder.Path("objects.pdf");
    kpdftest::WriteFile(path, pdfBytes);
    const std::string text =
        kpdftest::Run("qpdf --json=2 --json-key=qpdf " + kpdftest::Quote(path) + " 2>/dev/null").output;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // If parsing fails, objects_ stays null and Valid() reports false.
    if (reader->parse(text.data(), text.data() + text.size(), &root, &errors))
        objects_ = root["qpdf"][1];
}

const Json::Value& QpdfObjects::Trailer() const {
    return objects_["trailer"]["value"];
}

const Json::Value& QpdfObjects::Object(const std::string& reference) const {
    // The key is the reference with a prefix, such as "obj:3 0 R"; an unknown one yields a null
    // value.
    const Json::Value& entry = objects_["obj:" + reference];
    if (entry.isMember("stream"))
        return entry["stream"]["dict"];
    return entry["value"];
}
