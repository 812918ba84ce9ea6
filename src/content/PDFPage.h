#pragma once

#include "engine/IndirectObjectsReferenceRegistry.h"
#include "engine/ResourcesDictionary.h"

#include <memory>
#include <vector>

namespace kestrel {

class PageContentContext;

struct PDFRectangle {
    double left = 0, bottom = 0, right = 0, top = 0;
    bool operator==(const PDFRectangle& other) const {
        return left == other.left && bottom == other.bottom && right == other.right && top == other.top;
    }
};

// One page being built: its boxes, rotation, content streams, annotations and resources.
class PDFPage {
public:
    explicit PDFPage(const PDFRectangle& mediaBox);
    ~PDFPage();

    const PDFRectangle& MediaBox() const { return mediaBox_; }
    // Multiples of 90 only; anything else is logged and becomes 0.
    void SetRotate(int degrees);
    bool IsRotationSet() const { return rotationSet_; }
    int Rotation() const { return rotation_; }

    struct OptionalBox {
        bool set = false;
        PDFRectangle box;
    };
    OptionalBox cropBox, bleedBox, trimBox, artBox;

    void AddContentStreamReference(ObjectId id) { contentStreams_.push_back(id); }
    const std::vector<ObjectId>& ContentStreams() const { return contentStreams_; }
    void AddAnnotationReference(ObjectId id) { annotations_.push_back(id); }
    const std::vector<ObjectId>& Annotations() const { return annotations_; }
    ResourcesDictionary& Resources() { return resources_; }
    const ResourcesDictionary& Resources() const { return resources_; }

    PageContentContext* CurrentContentContext() const { return contentContext_.get(); }
    void SetCurrentContentContext(std::unique_ptr<PageContentContext> context);
    std::unique_ptr<PageContentContext> TakeCurrentContentContext();

private:
    PDFRectangle mediaBox_;
    bool rotationSet_ = false;
    int rotation_ = 0;
    std::vector<ObjectId> contentStreams_;
    std::vector<ObjectId> annotations_;
    ResourcesDictionary resources_;
    std::unique_ptr<PageContentContext> contentContext_;
};

} // namespace kestrel
