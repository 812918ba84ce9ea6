/*
 * Draws one item on a page as a self-contained piece of content. DrawItem first makes the opacity
 * state, then starts the page's content context, and puts the item's operators, supplied as a
 * callback, between "q" and "Q" so that colours and line settings do not reach the next item.
 * DrawPath uses it with WritePathBody, which writes line settings, segments and painting operator
 * in that order. The smaller steps work on any content context and resources, so they also serve
 * content that is not a page.
 */
#include "content/ItemDrawing.h"

#include "base/TraceLog.h"
#include "content/PDFPage.h"
#include "content/PageContentContext.h"
#include "content/TaggedDrawing.h"
#include "engine/DocumentContext.h"

#include <kestrelpdf/kestrelpdf.h>

namespace kestrel {

namespace {

// Fill type 1 fills by the even-odd rule, 2 by the nonzero winding rule, and any other value does
// not fill. With neither fill nor stroke, "n" still has to end the path, because a path left open
// would run into the operators that follow.
void WritePaint(AbstractContentContext& content, const DrawingStyle& style) {
    switch (style.fillType) {
    case 1:
        style.isStroke ? content.BStar() : content.fStar();
        break;
    case 2:
        style.isStroke ? content.B() : content.f();
        break;
    default:
        style.isStroke ? content.S() : content.n();
        break;
    }
}

// Line and curve operators need a current point: a path that starts with one (or whose move-to was
// dropped) starts at the segment's end point instead, and readers get no operator they must reject.
void WriteSegments(AbstractContentContext& content, const std::vector<PathSegment>& segments) {
    // Set by the first move-to, or by the first line or curve, which is turned into a move-to. It
    // stays set after a close, because closing leaves the current point at the start of the
    // subpath.
    bool hasCurrentPoint = false;
    auto startAt = [&](const PathSegment& end, const char* dropped) {
        TRACE_LOG("WritePathBody, %s without a current point, the path starts at (%g, %g) instead", dropped,
                  end.x, end.y);
        content.m(end.x, end.y);
    };
    for (size_t i = 0; i < segments.size(); ++i) {
        const PathSegment& segment = segments[i];
        switch (segment.kind) {
        case PathSegment::MoveTo:
            content.m(segment.x, segment.y);
            hasCurrentPoint = true;
            break;
        case PathSegment::LineTo:
            if (hasCurrentPoint)
                content.l(segment.x, segment.y);
            else
                startAt(segment, "line to");
            hasCurrentPoint = true;
            break;
        case PathSegment::CurvePoint:
            // A curve is three consecutive points: two control points and the end point. The
            // length test comes first so that the two look-aheads stay inside the vector. A lone
            // point is dropped by itself, and the next one is then tried as the start of a curve.
            if (i + 2 < segments.size() && segments[i + 1].kind == PathSegment::CurvePoint &&
                segments[i + 2].kind == PathSegment::CurvePoint) {
                if (hasCurrentPoint)
                    content.c(segment.x, segment.y, segments[i + 1].x, segments[i + 1].y, segments[i + 2].x,
                              segments[i + 2].y);
                else
                    startAt(segments[i + 2], "curve");
                hasCurrentPoint = true;
                // Steps to the curve's end point; the loop's own increment then moves past it. A
                // curve at indexes 3, 4 and 5 leaves i at 5 here and goes on with 6.
                i += 2;
            } else {
                TRACE_LOG("WritePathBody, curve point (%g, %g) dropped: a curve takes three in a row",
                          segment.x, segment.y);
            }
            break;
        default:
            TRACE_LOG("WritePathBody, segment of unknown kind %d dropped", segment.kind);
            break;
        }
        // Reads segments[i] again, not segment: after a curve, i has moved to the end point, and
        // that is where the close flag counts. A flag on either control point is ignored.
        if (segments[i].close) {
            if (hasCurrentPoint)
                content.h();
            else
                TRACE_LOG("WritePathBody, close dropped: the path has no current point yet");
        }
    }
}

} // namespace

void WritePathBody(AbstractContentContext& content, const DrawingStyle& style) {
    // The values compared with are PDF's initial ones, so an operator is left out only where it
    // would repeat them. This relies on the caller starting from an unchanged line state.
    if (style.lineWidth != 1)
        content.w(style.lineWidth);
    if (style.lineCap != 0)
        content.J(style.lineCap);
    if (style.lineJoin != 0)
        content.j(style.lineJoin);
    if (style.miterLimit != 10)
        content.M(style.miterLimit);
    if (!style.dashArray.empty())
        content.d(style.dashArray, style.dashPhase);
    // Line settings have to come before this: PDF allows no state operators between a path's
    // construction and its painting.
    WriteSegments(content, style.segments);
    WritePaint(content, style);
}

int PrepareOpacity(DocumentContext& document, ResourcesDictionary& resources, const DrawingStyle& style,
                   std::optional<std::string>& stateName) {
    // Clears any name left from an earlier call, so an item that needs no state does not pick up
    // another one's.
    stateName.reset();
    if (!style.NeedsExtGState())
        return PDF_OK;
    ObjectId state = 0;
    // Opacity is the fourth colour component, 0 to 255, scaled to 0 to 1: 51 becomes 0.2. Stroke
    // and fill have separate values but share the blend mode.
    if (Failed(document.CreateExtGState(style.strokeColour[3] / 255.0, style.fillColour[3] / 255.0,
                                        style.blendMode, state)))
        return PDF_ERR_WRITER;
    stateName = resources.AddMapping(ResourcesDictionary::Kind::ExtGState, state);
    return PDF_OK;
}

void WriteStateAndColours(AbstractContentContext& content, const DrawingStyle& style,
                          const std::optional<std::string>& stateName) {
    if (stateName)
        content.gs(*stateName);
    const auto& stroke = style.strokeColour;
    // Black is the initial colour in PDF, so it needs no operator. The components are scaled like
    // the opacity: 255, 51, 0 is written as 1, 0.2, 0.
    if (!DrawingStyle::IsBlack(stroke))
        content.RG(stroke[0] / 255.0, stroke[1] / 255.0, stroke[2] / 255.0);
    const auto& fill = style.fillColour;
    if (!DrawingStyle::IsBlack(fill))
        content.rg(fill[0] / 255.0, fill[1] / 255.0, fill[2] / 255.0);
}

int DrawItem(DocumentContext& document, PDFPage& page, const DrawingStyle& style,
             const std::function<void(AbstractContentContext&)>& body) {
    // The graphic state is an object of its own: it is written before the content stream opens.
    std::optional<std::string> stateName;
    if (PrepareOpacity(document, page.Resources(), style, stateName) != PDF_OK)
        return PDF_ERR_WRITER;
    // The context belongs to the page. EndPageContentContext below destroys it, so body must not
    // keep the reference it is given.
    PageContentContext* content = StartPageContentContext(document, page);
    if (!content)
        return PDF_ERR_WRITER;
    content->q();
    WriteStateAndColours(*content, style, stateName);
    body(*content);
    content->Q();
    return Failed(EndPageContentContext(content)) ? PDF_ERR_WRITER : PDF_OK;
}

int DrawPath(DocumentContext& document, PDFPage& page, const DrawingStyle& style) {
    // Paths are decoration: in a tagged document they are artifacts.
    return DrawItem(document, page, style, [&](AbstractContentContext& content) {
        // The empty tag takes the default role, Artifact.
        DrawTagged(document, page, content, {}, [&] { WritePathBody(content, style); });
    });
}

} // namespace kestrel
