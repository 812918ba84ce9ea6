// The content operations of the document context: page content contexts, form XObjects, graphic states.
#include "base/TraceLog.h"
#include "content/FormXObject.h"
#include "content/PDFPage.h"
#include "content/PageContentContext.h"
#include "engine/DocumentContext.h"
#include "engine/ObjectsContext.h"

namespace kestrel {

// The page owns the context and holds at most one. Repeated calls return the same context until
// EndPageContentContext removes it, so callers can add to a page in several steps.
PageContentContext* DocumentContext::StartPageContentContext(PDFPage& page) {
    if (!page.CurrentContentContext())
        page.SetCurrentContentContext(std::make_unique<PageContentContext>(page, objects_));
    return page.CurrentContentContext();
}

// The context is destroyed even when Finish fails, so the caller's pointer is invalid after this
// call with a non-null context.
Status DocumentContext::EndPageContentContext(PageContentContext* context) {
    if (!context)
        return Status::Failure;
    const Status status = context->Finish();
    // The page is fetched while the context still exists, because the context is gone after the
    // next line.
    PDFPage& page = context->Page();
    page.TakeCurrentContentContext(); // destroys the context
    return status;
}

// Writes the form's dictionary and returns with its stream still open. The caller draws into the
// form and then passes it to EndFormXObject, which completes it.
std::unique_ptr<FormXObject> DocumentContext::StartFormXObject(const PDFRectangle& box, ObjectId id,
                                                               const std::optional<Matrix>& matrix,
                                                               bool transparencyGroup) {
    objects_.OpenIndirectObject(id);
    DictionaryContext* dictionary = objects_.OpenDictionary();
    dictionary->WriteKey("Type");
    dictionary->PutNameValue("XObject");
    dictionary->WriteKey("Subtype");
    dictionary->PutNameValue("Form");
    dictionary->WriteKey("FormType");
    dictionary->PutIntegerValue(1);
    dictionary->WriteKey("BBox");
    dictionary->PutRectangleValue(box.left, box.bottom, box.right, box.top);
    // The identity matrix (1 0 0 1 0 0) is the default for a form, so the key is written only for
    // a matrix that differs from it.
    if (matrix && !(matrix->a == 1 && matrix->b == 0 && matrix->c == 0 && matrix->d == 1 && matrix->e == 0 &&
                    matrix->f == 0)) {
        dictionary->WriteKey("Matrix");
        PrimitiveWriter& writer = objects_.Writer();
        writer.OpenArray();
        for (double value : {matrix->a, matrix->b, matrix->c, matrix->d, matrix->e, matrix->f})
            writer.PutReal(value);
        writer.CloseArray(TokenEnd::NewLine);
    }
    if (transparencyGroup) {
        dictionary->WriteKey("Group");
        DictionaryContext* group = objects_.OpenDictionary();
        group->WriteKey("S");
        group->PutNameValue("Transparency");
        objects_.EndDictionary(group);
    }
    // The resources are known only after the content has been drawn, so the dictionary refers to
    // an object id reserved here, and EndFormXObject writes that object.
    const ObjectId resourcesId = objects_.NewObjectId();
    dictionary->WriteKey("Resources");
    dictionary->PutReferenceValue(resourcesId);
    auto stream = objects_.OpenStream(dictionary, false);
    return std::make_unique<FormXObject>(id, resourcesId, std::move(stream));
}

// The stream is closed before the resources object is opened, since one indirect object can't be
// written inside another. The end tasks run last, when no object of the form is open any more; the
// first one to fail stops the rest.
Status DocumentContext::EndFormXObject(FormXObject& form) {
    if (Failed(objects_.CloseStream(form.Stream())))
        return Status::Failure;
    if (Failed(objects_.OpenIndirectObject(form.ResourcesId())))
        return Status::Failure;
    if (Failed(WriteResourcesDictionary(form.Resources())))
        return Status::Failure;
    objects_.CloseIndirectObject();
    for (auto& task : form.TakeEndTasks())
        if (Failed(task()))
            return Status::Failure;
    return Status::Success;
}

// Opacities run from 0 (transparent) to 1 (opaque); a value outside that range fails before an
// object is opened and leaves id unchanged. The blend mode is written as given, without a check of
// its name.
Status DocumentContext::CreateExtGState(double strokeOpacity, double fillOpacity,
                                        const std::string& blendMode, ObjectId& id) {
    if (strokeOpacity < 0 || strokeOpacity > 1 || fillOpacity < 0 || fillOpacity > 1)
        return Status::Failure;
    id = objects_.OpenIndirectObject();
    DictionaryContext* dictionary = objects_.OpenDictionary();
    dictionary->WriteKey("Type");
    dictionary->PutNameValue("ExtGState");
    dictionary->WriteKey("CA");
    dictionary->PutRealValue(strokeOpacity);
    dictionary->WriteKey("ca");
    dictionary->PutRealValue(fillOpacity);
    dictionary->WriteKey("AIS");
    dictionary->PutBooleanValue(false);
    // Normal is the default blend mode, so it needs no entry.
    if (blendMode != "Normal") {
        dictionary->WriteKey("BM");
        dictionary->PutNameValue(blendMode);
    }
    // The status is kept so that the object is closed even when ending the dictionary fails.
    const Status ended = objects_.EndDictionary(dictionary);
    objects_.CloseIndirectObject();
    return ended;
}

} // namespace kestrel
