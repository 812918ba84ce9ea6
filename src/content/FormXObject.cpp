#include "content/FormXObject.h"

#include "engine/PdfStreamObject.h"

namespace kestrel {

// Draws into the form's stream, which is already open.
class FormXObject::XObjectContentContext : public AbstractContentContext {
public:
    XObjectContentContext(FormXObject& form, IByteWriter* stream) : form_(form) { writer_.SetStream(stream); }
    ResourcesDictionary& Resources() override { return form_.Resources(); }

protected:
    void EnsureStream() override {}

private:
    FormXObject& form_;
};

FormXObject::FormXObject(ObjectId id, ObjectId resourcesId, std::unique_ptr<PdfStreamObject> stream)
    : id_(id), resourcesId_(resourcesId), stream_(std::move(stream)),
      content_(std::make_unique<XObjectContentContext>(*this, stream_->Stream())) {}

FormXObject::~FormXObject() = default;

} // namespace kestrel
