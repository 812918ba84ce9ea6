/*
 * Holds the colours and path helpers shared by the builders of default and archival appearances.
 * Builders wrap a style's segment list in a Path and append to it in drawing order.
 */
#pragma once

#include "annotations/AnnotationRecord.h"

#include <utility>

namespace kestrel::appearance_shapes {

inline const DrawingStyle::Colour kBlack{0, 0, 0, 255};
inline const DrawingStyle::Colour kYellow{255, 255, 0, 255};

inline DrawingStyle::Colour Opaque(const AnnotationColour& colour) {
    return {colour[0], colour[1], colour[2], 255};
}

// The annotation's colour when it has one, else the fallback.
inline DrawingStyle::Colour ColourOr(const AnnotationRecord& record, const DrawingStyle::Colour& fallback) {
    return record.colour ? Opaque(*record.colour) : fallback;
}

// Appends the segments of a path drawn in page coordinates.
struct Path {
    // A reference, so a Path passed by value still appends to the same list. That list must
    // outlive the Path.
    std::vector<PathSegment>& segments;
    void Move(double x, double y) { segments.push_back({x, y, PathSegment::MoveTo, false}); }
    void Line(double x, double y, bool close = false) {
        segments.push_back({x, y, PathSegment::LineTo, close});
    }
    void Curve(double x1, double y1, double x2, double y2, double x3, double y3, bool close = false) {
        // A curve takes three consecutive CurvePoint segments: two control points, then the end
        // point. Only the end point can carry the close flag.
        for (const auto& [x, y] : {std::pair{x1, y1}, {x2, y2}})
            segments.push_back({x, y, PathSegment::CurvePoint, false});
        segments.push_back({x3, y3, PathSegment::CurvePoint, close});
    }
};

inline AnnotationRectangle Inset(const AnnotationRectangle& rect, double by) {
    // A negative amount grows the rectangle: sides 0 and 10 become 1 and 9 with 1, but -1 and 11
    // with -1.
    return {rect.left + by, rect.bottom + by, rect.right - by, rect.top - by};
}

inline void DrawRectangle(Path path, const AnnotationRectangle& r) {
    path.Move(r.left, r.bottom);
    path.Line(r.left, r.top);
    path.Line(r.right, r.top);
    path.Line(r.right, r.bottom);
    path.Line(r.left, r.bottom);
}

} // namespace kestrel::appearance_shapes
