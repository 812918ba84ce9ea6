/*
 * Writes an annotation's appearance items as a form XObject under a number reserved beforehand.
 * The graphics state for opacity and blending is made first, then the form is started, the state
 * is named in its resources, the items are drawn in order and the form is ended. If that fails
 * before the number has been written, an empty form takes its place, so a reference to the number
 * still finds an object.
 */
#include "annotations/AppearanceWriter.h"

#include "base/TraceLog.h"
#include "content/FormXObject.h"
#include "content/ItemDrawing.h"
#include "content/PDFPage.h"
#include "content/TextDrawing.h"
#include "content/TextLine.h"
#include "engine/DocumentContext.h"
#include "engine/ObjectsContext.h"

namespace kestrel {

namespace {

// A text item that cannot be shown is logged by the content context and leaves the rest of the form.
void WriteText(AbstractContentContext& content, const DrawingStyle& style) {
    const TextLine line = LineOf(style);
    // Font, size and position are set inside the text object, before the line is shown, because
    // showing text uses the state in force at that moment.
    content.BT();
    WriteTextState(content, style, line);
    content.SelectFont(style.font, style.fontSize);
    content.Td(style.x, style.y);
    line.Show(content);
    content.ET();
}

Status WriteItem(AbstractContentContext& content, const AppearanceItem& item,
                 const std::optional<std::string>& stateName) {
    // The q and Q pair confines colours, line settings and the graphics state to this item, so the
    // next one starts afresh. An item of kind Nothing sets its state and paints nothing.
    content.q();
    WriteStateAndColours(content, item.style, stateName);
    if (item.kind == AppearanceItem::Kind::Path)
        WritePathBody(content, item.style);
    else if (item.kind == AppearanceItem::Kind::Text)
        WriteText(content, item.style);
    return content.Q();
}

PDFRectangle Box(const AnnotationRectangle& rect) {
    return {rect.left, rect.bottom, rect.right, rect.top};
}

// Markup appearances paint through the annotation's opacity; a highlight multiplies with the page. PDF/A-1
// (output types 1 and 2) has neither: its appearances paint opaque and normal, with no state at all.
std::optional<ObjectId> WriteMarkupState(DocumentContext& document, const AnnotationRecord& record) {
    if (!record.isMarkup || document.OutputType() == 1 || document.OutputType() == 2)
        return std::nullopt;
    // A markup annotation without an opacity paints fully opaque.
    const double opacity = record.markup.opacity.value_or(1);
    const char* blend = record.subtype == AnnotationSubtype::Highlight ? "Multiply" : "Normal";
    ObjectId state = 0;
    // When the state cannot be made, the form is still written, only without opacity and blending.
    if (Failed(document.CreateExtGState(opacity, opacity, blend, state)))
        return std::nullopt;
    return state;
}

Status WriteForm(DocumentContext& document, ObjectId formId, const AnnotationRecord& record) {
    // The state is an indirect object of its own, and such objects cannot nest, so it is made
    // before the form is started.
    const std::optional<ObjectId> state = WriteMarkupState(document, record);
    std::unique_ptr<FormXObject> form =
        StartFormXObject(document, Box(record.rect), formId, std::nullopt, false);
    if (!form)
        return Status::Failure;
    std::optional<std::string> stateName;
    if (state)
        stateName = form->Resources().AddMapping(ResourcesDictionary::Kind::ExtGState, *state);
    // The state is mapped once, and the items share the resulting name.
    for (const AppearanceItem& item : *record.normalAppearance)
        WriteItem(form->Content(), item, stateName);
    return EndFormXObject(document, *form);
}

// Tells whether the number already has its object in the file; an unknown number counts as not
// written.
bool IsWritten(DocumentContext& document, ObjectId id) {
    const auto* entry = document.Objects().Registry().Find(id);
    return entry && entry->written;
}

} // namespace

Status WriteEmptyAppearance(DocumentContext& document, ObjectId formId, const AnnotationRectangle& rect) {
    std::unique_ptr<FormXObject> form = StartFormXObject(document, Box(rect), formId, std::nullopt, false);
    return form ? EndFormXObject(document, *form) : Status::Failure;
}

Status WriteAppearance(DocumentContext& document, ObjectId formId, const AnnotationRecord& record) {
    // A record without a normal appearance is a success, and nothing is written for it.
    if (!record.normalAppearance)
        return Status::Success;
    if (!Failed(WriteForm(document, formId, record)))
        return Status::Success;
    TRACE_LOG("PDFCommentWriter::WriteAppearance, could not finish the appearance form %u", formId);
    // The failure may come after the form was already recorded as written. The check keeps a
    // second object from being defined under the same number.
    if (!IsWritten(document, formId))
        WriteEmptyAppearance(document, formId, record.rect);
    return Status::Failure;
}

} // namespace kestrel
