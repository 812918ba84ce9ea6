#pragma once

#include "engine/IndirectObjectsReferenceRegistry.h"
#include "engine/PDFRectangle.h"
#include "engine/ResourcesDictionary.h"

#include <vector>

namespace kestrel {

// What the document context writes of a page: its boxes, rotation, content streams, annotations and
// resources.
//
// Boxes and drawing are in points. A page larger than PDF's 14,400 units a side is written with a user
// unit of several points (PDF 1.6): its boxes are divided by it, and each content stream scales its
// drawing down by it, so that every caller keeps working in points.
class PageDictionary {
public:
    explicit PageDictionary(const PDFRectangle& mediaBox);

    const PDFRectangle& MediaBox() const { return mediaBox_; }
    // Points per unit of the written page: 1, or for a large page the smallest divisor of 10^6 that
    // brings it within 14,400 units (the unit and the content's scale 1 / unit are then both exact in
    // six decimals).
    double UserUnit() const { return userUnit_; }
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

private:
    PDFRectangle mediaBox_;
    double userUnit_ = 1;
    bool rotationSet_ = false;
    int rotation_ = 0;
    std::vector<ObjectId> contentStreams_;
    std::vector<ObjectId> annotations_;
    ResourcesDictionary resources_;
};

} // namespace kestrel
