/*
 * Writes a form XObject in two steps, with the drawing in between. StartFormXObject opens the
 * object, writes its dictionary and leaves the stream open; callers then draw through Content(),
 * whose operators go straight into that stream. EndFormXObject must follow: it closes the stream,
 * writes the resources gathered while drawing as an object of their own, and runs the end tasks.
 */
#include "content/FormXObject.h"

#include "engine/DocumentContext.h"
#include "engine/ObjectsContext.h"
#include "engine/PdfStreamObject.h"

namespace kestrel {

// Draws into the form's stream, which is already open.
class FormXObject::XObjectContentContext : public AbstractContentContext {
public:
    XObjectContentContext(FormXObject& form, IByteWriter* stream) : form_(form) { writer_.SetStream(stream); }
    ResourcesDictionary& Resources() override { return form_.Resources(); }

protected:
    // Nothing to open at the first operator: the constructor has already given the writer the
    // form's stream.
    void EnsureStream() override {}

private:
    FormXObject& form_;
};

// The members are initialised in the order the class declares them, so stream_ must stay declared
// before content_, which takes the stream's writer here.
FormXObject::FormXObject(ObjectId id, ObjectId resourcesId, std::unique_ptr<PdfStreamObject> stream)
    : id_(id), resourcesId_(resourcesId), stream_(std::move(stream)),
      content_(std::make_unique<XObjectContentContext>(*this, stream_->Stream())) {}

FormXObject::~FormXObject() = default;

std::unique_ptr<FormXObject> StartFormXObject(DocumentContext& document, const PDFRectangle& box, ObjectId id,
                                              const std::optional<FormMatrix>& matrix,
                                              bool transparencyGroup) {
    ObjectsContext& objects = document.Objects();
    objects.OpenIndirectObject(id);
    DictionaryContext* dictionary = objects.OpenDictionary();
    dictionary->WriteKey("Type");
    dictionary->PutNameValue("XObject");
    dictionary->WriteKey("Subtype");
    dictionary->PutNameValue("Form");
    dictionary->WriteKey("FormType");
    dictionary->PutIntegerValue(1);
    dictionary->WriteKey("BBox");
    dictionary->PutRectangleValue(box.left, box.bottom, box.right, box.top);
    // A matrix of 1 0 0 1 0 0 changes nothing and is left out; 1 0 0 1 20 0 is written, since it
    // moves the form.
    if (matrix && !(matrix->a == 1 && matrix->b == 0 && matrix->c == 0 && matrix->d == 1 && matrix->e == 0 &&
                    matrix->f == 0)) {
        dictionary->WriteKey("Matrix");
        PrimitiveWriter& writer = objects.Writer();
        writer.OpenArray();
        for (double value : {matrix->a, matrix->b, matrix->c, matrix->d, matrix->e, matrix->f})
            writer.PutReal(value);
        writer.CloseArray(TokenEnd::NewLine);
    }
    if (transparencyGroup) {
        dictionary->WriteKey("Group");
        DictionaryContext* group = objects.OpenDictionary();
        group->WriteKey("S");
        group->PutNameValue("Transparency");
        objects.EndDictionary(group);
    }
    // The dictionary is finished before anything is drawn, so it can only refer to the resources.
    // Their id is reserved here and EndFormXObject opens the object under it.
    const ObjectId resourcesId = objects.NewObjectId();
    dictionary->WriteKey("Resources");
    dictionary->PutReferenceValue(resourcesId);
    auto stream = objects.OpenStream(dictionary, false);
    auto form = std::make_unique<FormXObject>(id, resourcesId, std::move(stream));
    // A form is painted from a page's tagged content or artifact: only its text follows archival rules.
    form->Content().SetDropMissingGlyphs(document.OutputType() != 0);
    return form;
}

Status EndFormXObject(DocumentContext& document, FormXObject& form) {
    ObjectsContext& objects = document.Objects();
    // The form's own object has to be finished before the resources object is opened.
    if (Failed(objects.CloseStream(form.Stream())))
        return Status::Failure;
    if (Failed(objects.OpenIndirectObject(form.ResourcesId())))
        return Status::Failure;
    if (Failed(document.WriteResourcesDictionary(form.Resources())))
        return Status::Failure;
    objects.CloseIndirectObject();
    // The tasks are moved out of the form first, so one that adds a task does not disturb this
    // loop. The first failure stops the rest.
    for (auto& task : form.TakeEndTasks())
        if (Failed(task()))
            return Status::Failure;
    return Status::Success;
}

} // namespace kestrel
