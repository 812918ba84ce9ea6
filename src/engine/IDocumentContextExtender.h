#pragma once

#include "engine/Status.h"

namespace kestrel {

class DictionaryContext;
class PDFPage;
class ObjectsContext;

// Lets a feature add keys to the objects the document context writes. Every hook succeeds by default.
class IDocumentContextExtender {
public:
    virtual ~IDocumentContextExtender() = default;
    virtual Status OnPageWrite(PDFPage&, DictionaryContext&, ObjectsContext&) { return Status::Success; }
    virtual Status OnResourcesWrite(DictionaryContext&, ObjectsContext&) { return Status::Success; }
    virtual Status OnFormXObjectWrite(DictionaryContext&, ObjectsContext&) { return Status::Success; }
    virtual Status OnCatalogWrite(DictionaryContext&, ObjectsContext&) { return Status::Success; }
};

} // namespace kestrel
