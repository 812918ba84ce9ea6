/*
 * Builds the normal appearance of annotations that came without one, as a single path item. The
 * entry point sets the stroke colour, and a drawer chosen by subtype then fills in the style and
 * appends segments in page coordinates. Some drawers also change the record's rectangle, which
 * later serves as the annotation's /Rect and the form's box. The appearance must therefore be
 * built before the annotation is written.
 */
#include "annotations/DefaultAppearances.h"

#include "annotations/AppearanceShapes.h"

#include <algorithm>

namespace kestrel {

namespace {

using Subtype = AnnotationSubtype;
using namespace appearance_shapes;

DrawingStyle::Colour StrokeColour(const AnnotationRecord& record) {
    return ColourOr(record, kBlack);
}

// Width and dash of the strokes of Line, PolyLine, Polygon and Ink.
void StrokeOfBorder(const AnnotationRecord& record, DrawingStyle& style) {
    const auto& borderStyle = record.details.borderStyle;
    // A border style with a width replaces the border array completely: its own dash counts only
    // for style "D", and the array's dash is not used. Without a width both values come from the
    // border array.
    if (borderStyle && borderStyle->width) {
        style.lineWidth = *borderStyle->width;
        if (borderStyle->style == std::string("D"))
            style.dashArray.assign(borderStyle->dash.begin(), borderStyle->dash.end());
        return;
    }
    style.lineWidth = record.border[2];
    style.dashArray.assign(record.borderDash.begin(), record.borderDash.end());
}

// The rectangle grown to hold the points and then by half the stroke, so that no stroke end is clipped.
void FitRectangleToPoints(AnnotationRecord& record, const std::vector<double>& xy, double width) {
    AnnotationRectangle& rect = record.rect;
    // Coordinates are taken in pairs, and an odd number left at the end is ignored.
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        rect.left = std::min(rect.left, xy[i]);
        rect.right = std::max(rect.right, xy[i]);
        rect.bottom = std::min(rect.bottom, xy[i + 1]);
        rect.top = std::max(rect.top, xy[i + 1]);
    }
    // The negative inset grows the box. With sides 0 and 10, a point at x = 15 and width 2, the
    // right side goes to 15 and then 16, and the left side to -1.
    rect = Inset(rect, -width / 2);
}

// Without an interior colour the fill type is left alone, so the shape keeps the style's default
// painting.
void FillWithInterior(const AnnotationRecord& record, DrawingStyle& style) {
    if (!record.details.interiorColour)
        return;
    style.fillColour = Opaque(*record.details.interiorColour);
    style.fillType = 2;
}

// Square and Circle: the border inside the rectangle.
AnnotationRectangle ShapeBox(const AnnotationRecord& record, DrawingStyle& style) {
    const auto& borderStyle = record.details.borderStyle;
    const double width = borderStyle && borderStyle->width ? *borderStyle->width : record.border[2];
    if (width <= 0)
        return record.rect;
    style.lineWidth = width;
    return Inset(record.rect, width / 2);
}

void DrawCircle(const AnnotationRecord& record, DrawingStyle& style) {
    const AnnotationRectangle r = ShapeBox(record, style);
    const double cx = (r.left + r.right) / 2, cy = (r.bottom + r.top) / 2;
    // With control points at this fraction of the radius, a cubic curve comes very close to a
    // quarter of a circle.
    const double kappa = 0.5523f;
    const double kx = kappa * (r.right - r.left) / 2, ky = kappa * (r.top - r.bottom) / 2;
    Path path{style.segments};
    // Four curves run clockwise from the top. For a rectangle from 0 to 100 and width 2 the box is
    // 1 to 99 and kx about 27.06, so the first curve goes from (50, 99) to (99, 50) through the
    // controls (77.06, 99) and (99, 77.06).
    path.Move(cx, r.top);
    path.Curve(cx + kx, r.top, r.right, cy + ky, r.right, cy);
    path.Curve(r.right, cy - ky, cx + kx, r.bottom, cx, r.bottom);
    path.Curve(cx - kx, r.bottom, r.left, cy - ky, r.left, cy);
    path.Curve(r.left, cy + ky, cx - kx, r.top, cx, r.top);
    FillWithInterior(record, style);
}

void DrawSquare(const AnnotationRecord& record, DrawingStyle& style) {
    DrawRectangle(Path{style.segments}, ShapeBox(record, style));
    FillWithInterior(record, style);
}

void DrawPolyline(AnnotationRecord& record, DrawingStyle& style, const std::vector<double>& points,
                  bool close) {
    // The stroke comes first, because the rectangle is then grown by half of the line width set
    // here.
    StrokeOfBorder(record, style);
    FitRectangleToPoints(record, points, style.lineWidth);
    Path path{style.segments};
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        if (i == 0)
            path.Move(points[0], points[1]);
        else
            path.Line(points[i], points[i + 1], close && i + 2 >= points.size());
    }
}

void DrawInk(AnnotationRecord& record, DrawingStyle& style) {
    StrokeOfBorder(record, style);
    // Unlike the polylines, ink grows the rectangle by half the stroke only and does not look at
    // the points.
    record.rect = Inset(record.rect, -style.lineWidth / 2);
    Path path{style.segments};
    for (const auto& stroke : record.details.inkList) {
        // A stroke without a full point is skipped, as there is nothing to move to.
        if (stroke.size() < 2)
            continue;
        path.Move(stroke[0], stroke[1]);
        // Starting at the first point again gives a stroke of one point a line of zero length
        // after its move.
        for (size_t i = 0; i + 1 < stroke.size(); i += 2)
            path.Line(stroke[i], stroke[i + 1]);
    }
}

// The rectangle a quad covers: spanned by its second and third points.
template <typename Draw> void ForEachQuad(const std::vector<double>& quads, Draw draw) {
    // Eight numbers make one quad, and an incomplete group at the end is ignored.
    for (size_t i = 0; i + 8 <= quads.size(); i += 8) {
        // The second and third points are taken as opposite corners, in whichever order they lie.
        // The quad 10 20 50 20 10 8 50 8 gives (50, 20) and (10, 8), so left 10, bottom 8, right
        // 50 and top 20.
        const double x2 = quads[i + 2], y2 = quads[i + 3], x3 = quads[i + 4], y3 = quads[i + 5];
        draw(AnnotationRectangle{std::min(x2, x3), std::min(y2, y3), std::max(x2, x3), std::max(y2, y3)});
    }
}

void DrawHighlight(const AnnotationRecord& record, DrawingStyle& style) {
    style.fillColour = record.colour ? Opaque(*record.colour) : kYellow;
    style.fillType = 2;
    // A highlight is fill only; an outline would show around each quad.
    style.isStroke = false;
    // The quads all go into the one item, each as a closed subpath of its own.
    ForEachQuad(record.details.quadPoints, [&](const AnnotationRectangle& r) {
        Path path{style.segments};
        path.Move(r.left, r.top);
        path.Line(r.right, r.top);
        path.Line(r.right, r.bottom);
        path.Line(r.left, r.bottom, true);
    });
}

void DrawUnderline(const AnnotationRecord& record, DrawingStyle& style) {
    ForEachQuad(record.details.quadPoints, [&](const AnnotationRectangle& r) {
        Path path{style.segments};
        // One unit above the bottom, so that a thin line stays inside the quad.
        path.Move(r.left, r.bottom + 1);
        path.Line(r.right, r.bottom + 1);
    });
}

void DrawStrikeOut(const AnnotationRecord& record, DrawingStyle& style) {
    style.fillType = 2;
    ForEachQuad(record.details.quadPoints, [&](const AnnotationRectangle& r) {
        const double y = static_cast<float>((r.bottom + r.top) / 2);
        Path path{style.segments};
        path.Move(r.left, y);
        path.Line(r.right, y);
    });
}

// A zigzag of height 2 and step 2 that stays between the bottom and bottom + 2 up to the right edge.
void DrawSquiggly(const AnnotationRecord& record, DrawingStyle& style) {
    ForEachQuad(record.details.quadPoints, [&](const AnnotationRectangle& r) {
        Path path{style.segments};
        const float bottom = static_cast<float>(r.bottom), right = static_cast<float>(r.right);
        float x = static_cast<float>(r.left);
        bool onTop = true;
        path.Move(x, bottom + 2.0f);
        // The strict comparison always leaves a last piece for the line after the loop. With left
        // 0, right 5 and bottom 0 the points are (0, 2), (2, 0), (4, 2) and then (5, 1).
        while (x + 2.0f < right) {
            x += 2.0f;
            onTop = !onTop;
            path.Line(x, onTop ? bottom + 2.0f : bottom);
        }
        const float rest = right - x;
        // The last piece keeps the slope of the zigzag: it falls from the top or rises from the
        // bottom by as much as it runs to the right.
        path.Line(right, onTop ? bottom + 2.0f - rest : bottom + rest);
    });
}

void DrawPopup(const AnnotationRecord& record, DrawingStyle& style) {
    // Half a unit in, so a stroke of width 1 stays within the form's box.
    DrawRectangle(Path{style.segments}, Inset(record.rect, 0.5));
    style.fillColour = kYellow;
    // Replaces the annotation's colour set by the caller; popups and note icons have a black
    // outline.
    style.strokeColour = kBlack;
    style.fillType = 2;
}

void DrawNoteIcon(AnnotationRecord& record, DrawingStyle& style) {
    AnnotationRectangle& rect = record.rect;
    // The icon has a fixed size of 20 by 20 from the lower left corner, so the record's own width
    // and height are given up.
    rect.right = rect.left + 20;
    rect.top = rect.bottom + 20;
    // For a corner at (100, 200) the body spans 100.5 to 119.5 across and 204.5 to 219.5 up. The 4
    // units below it hold the tail, whose tip is at (106.5, 200.5).
    const double L = rect.left + 0.5, B = rect.bottom + 4.5, R = rect.left + 19.5, T = rect.bottom + 19.5;
    Path path{style.segments};
    path.Move(L, B);
    for (const auto& [x, y] :
         {std::pair{L, T}, {R, T}, {R, B}, {L + 8, B}, {L + 6, B - 4}, {L + 4, B}, {L, B}})
        path.Line(x, y);
    // Three lines split the body into four equal parts: a height of 15 gives a step of 3.75, so
    // they lie at 215.75, 212 and 208.25 in the same example.
    const float step = static_cast<float>((T - B) / 4);
    for (int line = 1; line <= 3; ++line) {
        const double y = T - line * static_cast<double>(step);
        path.Move(L + 2, y);
        path.Line(R - 2, y);
    }
    style.fillColour = kYellow;
    style.strokeColour = kBlack;
    style.fillType = 1;
}

} // namespace

void BuildDefaultAppearance(AnnotationRecord& record) {
    // An existing appearance is kept, and the rectangle is then left unchanged too.
    if (record.normalAppearance)
        return;
    AppearanceItem item;
    item.kind = AppearanceItem::Kind::Path;
    DrawingStyle& style = item.style;
    style.strokeColour = StrokeColour(record);
    const AnnotationDetails& details = record.details;
    switch (record.subtype) {
    case Subtype::Circle:
        DrawCircle(record, style);
        break;
    case Subtype::Square:
        DrawSquare(record, style);
        break;
    case Subtype::Line:
        // The line's coordinates are copied into a vector so that it can share the drawer of the
        // polylines.
        DrawPolyline(record, style, {details.line.begin(), details.line.end()}, false);
        break;
    case Subtype::PolyLine:
        DrawPolyline(record, style, details.vertices, false);
        break;
    case Subtype::Polygon:
        DrawPolyline(record, style, details.vertices, true);
        // Of the shapes drawn from points, only the polygon is closed and takes the interior
        // colour.
        FillWithInterior(record, style);
        break;
    case Subtype::Ink:
        DrawInk(record, style);
        break;
    case Subtype::Highlight:
        DrawHighlight(record, style);
        break;
    case Subtype::Underline:
        DrawUnderline(record, style);
        break;
    case Subtype::StrikeOut:
        DrawStrikeOut(record, style);
        break;
    case Subtype::Squiggly:
        DrawSquiggly(record, style);
        break;
    case Subtype::Popup:
        DrawPopup(record, style);
        break;
    case Subtype::Text:
        DrawNoteIcon(record, style);
        break;
    default:
        // Other subtypes, among them Stamp, FreeText and Caret, leave here with the record
        // unchanged and no appearance.
        return;
    }
    record.normalAppearance = AppearanceItems{std::move(item)};
}

} // namespace kestrel
