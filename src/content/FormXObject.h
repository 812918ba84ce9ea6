#pragma once

#include "content/AbstractContentContext.h"
#include "engine/IndirectObjectsReferenceRegistry.h"
#include "engine/PDFRectangle.h"
#include "engine/ResourcesDictionary.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrel {

class DocumentContext;
class PdfStreamObject;

// The Matrix of a form: a b c d e f.
struct FormMatrix {
    double a, b, c, d, e, f;
};

// A form XObject being written: its stream is open from start to end.
class FormXObject {
public:
    // Work that must follow the form's end (for example writing images it paints).
    using EndTask = std::function<Status()>;

    FormXObject(ObjectId id, ObjectId resourcesId, std::unique_ptr<PdfStreamObject> stream);
    ~FormXObject();

    ObjectId Id() const { return id_; }
    ObjectId ResourcesId() const { return resourcesId_; }
    ResourcesDictionary& Resources() { return resources_; }
    AbstractContentContext& Content() { return *content_; }
    PdfStreamObject& Stream() { return *stream_; }
    void AddEndTask(EndTask task) { endTasks_.push_back(std::move(task)); }
    std::vector<EndTask> TakeEndTasks() { return std::move(endTasks_); }

private:
    class XObjectContentContext;

    ObjectId id_;
    ObjectId resourcesId_;
    ResourcesDictionary resources_;
    std::unique_ptr<PdfStreamObject> stream_;
    std::unique_ptr<AbstractContentContext> content_;
    std::vector<EndTask> endTasks_;
};

// Opens the form's object and stream; the identity matrix is not written. Null when the form cannot
// be started.
std::unique_ptr<FormXObject> StartFormXObject(DocumentContext& document, const PDFRectangle& box, ObjectId id,
                                              const std::optional<FormMatrix>& matrix,
                                              bool transparencyGroup);
// Closes the stream, writes the resources and runs the form's end tasks.
Status EndFormXObject(DocumentContext& document, FormXObject& form);

} // namespace kestrel
