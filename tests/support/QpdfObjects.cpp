/*
 * Loads the objects of a PDF as qpdf's JSON and follows references through them. The constructor
 * goes through a temporary file and keeps just the object map, so lookups work in memory.
 * PageContents runs qpdf again for the stream data, so its path must hold the same PDF.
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
    // Element 1 of the "qpdf" array maps names such as "obj:5 0 R" to objects. If parsing fails,
    // objects_ stays null and Valid() is false.
    if (reader->parse(text.data(), text.data() + text.size(), &root, &errors))
        objects_ = root["qpdf"][1];
}

const Json::Value& QpdfObjects::Trailer() const {
    return objects_["trailer"]["value"];
}

const Json::Value& QpdfObjects::Object(const std::string& reference) const {
    // An unknown reference ends in a JSON null, not an error.
    const Json::Value& entry = objects_["obj:" + reference];
    if (entry.isMember("stream"))
        return entry["stream"]["dict"];
    return entry["value"];
}

std::vector<std::string> QpdfObjects::PageContents(const std::string& path, int index) const {
    // Walk the page tree in order to the page wanted.
    std::vector<std::string> streams;
    std::vector<const Json::Value*> pending{&Object(Root()["/Pages"].asString())};
    int seen = 0;
    while (!pending.empty()) {
        const Json::Value* node = pending.front();
        pending.erase(pending.begin());
        if ((*node)["/Type"].asString() == "/Pages") {
            std::vector<const Json::Value*> kids;
            for (const Json::Value& kid : (*node)["/Kids"])
                kids.push_back(&Object(kid.asString()));
            // Kids take their parent's place at the front, which keeps page order: [A, B] with
            // kids 1 and 2 under A becomes [1, 2, B].
            pending.insert(pending.begin(), kids.begin(), kids.end());
            continue;
        }
        if (seen++ != index)
            continue;
        const Json::Value& contents = (*node)["/Contents"];
        auto add = [&](const Json::Value& reference) {
            // stoi stops at the first space, so "12 0 R" gives object 12.
            streams.push_back(kpdftest::StreamData(path, std::stoi(reference.asString())));
        };
        if (contents.isArray())
            for (const Json::Value& reference : contents)
                add(reference);
        else if (contents.isString())
            add(contents);
        break;
    }
    return streams;
}
