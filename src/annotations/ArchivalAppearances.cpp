/*
 * Draws appearances for the Stamp, FreeText and Caret subtypes when a record has none. The entry
 * point picks a drawer by subtype, the drawer appends path or text items in page coordinates, and
 * the list then becomes the record's normal appearance. FreeText also reads its default appearance
 * string and asks the caller's finder for a font.
 */
#include "annotations/ArchivalAppearances.h"

#include "annotations/AppearanceShapes.h"

#include <sstream>

namespace kestrel {

namespace {

using namespace appearance_shapes;

const DrawingStyle::Colour kStampRed{204, 0, 0, 255};
const DrawingStyle::Colour kCaretBlue{0, 0, 204, 255};

// The border style's width comes first, then the third border entry if the record has a border,
// and last the fallback.
double BorderWidth(const AnnotationRecord& record, double fallback) {
    const auto& style = record.details.borderStyle;
    if (style && style->width)
        return *style->width;
    return record.hasBorder ? record.border[2] : fallback;
}

AppearanceItem PathItem() {
    AppearanceItem item;
    item.kind = AppearanceItem::Kind::Path;
    return item;
}

// Two frames, the inner one thinner, in the annotation's colour (dark red without one).
void DrawStamp(AnnotationRecord& record, AppearanceItems& items) {
    AppearanceItem item = PathItem();
    DrawingStyle& style = item.style;
    style.strokeColour = ColourOr(record, kStampRed);
    // One item holds both frames, so both are stroked 2 wide. The outer one covers 0 to 2 from the
    // edge of the rectangle, and the inner one covers 3 to 5.
    style.lineWidth = 2;
    DrawRectangle(Path{style.segments}, Inset(record.rect, 1));
    DrawRectangle(Path{style.segments}, Inset(record.rect, 4));
    items.push_back(std::move(item));
}

// What a default appearance string such as "0 0 1 rg /Helv 12 Tf" asks for.
struct TextLook {
    std::string font = "Helvetica";
    double size = 12;
    DrawingStyle::Colour colour = kBlack;
};

// The standard resource names of form fonts stand for these families.
std::string FamilyOfResourceName(const std::string& name) {
    if (name == "Helv")
        return "Helvetica";
    if (name == "TiRo")
        return "Times";
    if (name == "Cour")
        return "Courier";
    return name;
}

// Clamps to the range 0 to 1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
uint8_t Component(double value) {
    return static_cast<uint8_t>(value <= 0 ? 0 : value >= 1 ? 255 : value * 255 + 0.5);
}

// Collects tokens until a known operator has enough operands, applies it and clears them. A later
// operator overrides an earlier one, and whatever the string does not set keeps its default.
TextLook ReadDefaultAppearance(const std::string& text) {
    TextLook look;
    std::istringstream in(text);
    std::vector<std::string> operands;
    std::string token;
    // Counts from the last operand, which is 1. For "0 0 1 rg", number(3) and number(2) are 0 and
    // number(1) is 1, which gives blue.
    auto number = [&](size_t fromEnd) {
        return std::strtod(operands[operands.size() - fromEnd].c_str(), nullptr);
    };
    while (in >> token) {
        if (token == "Tf" && operands.size() >= 2 && operands[operands.size() - 2][0] == '/') {
            look.font = FamilyOfResourceName(operands[operands.size() - 2].substr(1));
            // A size of zero or less, as in "/Helv 0 Tf", sets the font but keeps the size of 12.
            if (number(1) > 0)
                look.size = number(1);
        } else if (token == "rg" && operands.size() >= 3) {
            look.colour = {Component(number(3)), Component(number(2)), Component(number(1)), 255};
        } else if (token == "g" && operands.size() >= 1) {
            const uint8_t grey = Component(number(1));
            look.colour = {grey, grey, grey, 255};
        } else {
            // Operators not handled here land among the operands too. That does no harm, since
            // operands are taken from the end: in "q 0 g" the grey is still 0.
            operands.push_back(token);
            continue;
        }
        operands.clear();
    }
    return look;
}

// The frame (when it has a border) and the contents, one line per line of text from the top left; the
// text is not wrapped.
void DrawFreeText(AnnotationRecord& record, AppearanceItems& items, const AppearanceFontFinder& findFont) {
    const double width = BorderWidth(record, 1);
    if (width > 0) {
        AppearanceItem frame = PathItem();
        frame.style.strokeColour = ColourOr(record, kBlack);
        frame.style.lineWidth = width;
        // Insetting by half the width puts the outer edge of the stroke on the rectangle, which is
        // also the form's clipping box.
        DrawRectangle(Path{frame.style.segments}, Inset(record.rect, width / 2));
        items.push_back(std::move(frame));
    }
    // From here on a return leaves the frame alone as the appearance; the same holds when no font
    // is found.
    if (!record.contents || record.contents->empty() || !findFont)
        return;
    const TextLook look = ReadDefaultAppearance(record.details.defaultAppearance);
    SystemFontRequest request;
    request.faceName = look.font;
    DrawingStyle lettering;
    findFont(request, lettering);
    if (!lettering.font)
        return;
    std::istringstream lines(*record.contents);
    std::string line;
    // The first baseline lies below the border, a gap of 2 and one font size. With top 100, width
    // 1 and size 12 it is 85, and the next one is 85 - 14.4 = 70.6.
    double baseline = record.rect.top - width - 2 - look.size;
    // Lines whose baseline would fall below the rectangle are dropped.
    while (std::getline(lines, line) && baseline >= record.rect.bottom) {
        // Splitting at line feeds leaves the carriage return of a CR LF pair on the line, where it
        // would be shown as a character.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        AppearanceItem item;
        item.kind = AppearanceItem::Kind::Text;
        item.fontName = look.font;
        item.style.font = lettering.font;
        item.style.fallback = lettering.fallback;
        item.style.fontSize = look.size;
        item.style.fillColour = look.colour;
        item.style.text = line;
        item.style.x = record.rect.left + width + 2;
        item.style.y = baseline;
        // An empty line adds no item but still moves the baseline, so blank lines keep their
        // height.
        if (!line.empty())
            items.push_back(std::move(item));
        baseline -= look.size * 1.2;
    }
}

// A filled caret over the width of the rectangle, in the annotation's colour (dark blue without one).
void DrawCaret(AnnotationRecord& record, AppearanceItems& items) {
    AppearanceItem item = PathItem();
    DrawingStyle& style = item.style;
    style.fillColour = ColourOr(record, kCaretBlue);
    style.fillType = 2;
    style.isStroke = false;
    const AnnotationRectangle& r = record.rect;
    const double middle = (r.left + r.right) / 2;
    Path path{style.segments};
    path.Move(r.left, r.bottom);
    // Two mirrored curves rise from the bottom left corner to the top middle and fall to the
    // bottom right. The second one closes the outline along the bottom.
    path.Curve(middle, r.bottom, middle, r.top, middle, r.top);
    path.Curve(middle, r.top, middle, r.bottom, r.right, r.bottom, true);
    items.push_back(std::move(item));
}

} // namespace

void BuildArchivalAppearance(AnnotationRecord& record, const AppearanceFontFinder& findFont) {
    // An appearance that is already there wins, so a second call changes nothing.
    if (record.normalAppearance)
        return;
    AppearanceItems items;
    switch (record.subtype) {
    case AnnotationSubtype::Stamp:
        DrawStamp(record, items);
        break;
    case AnnotationSubtype::FreeText:
        DrawFreeText(record, items, findFont);
        break;
    case AnnotationSubtype::Caret:
        DrawCaret(record, items);
        break;
    default:
        return;
    }
    // The list is stored even when empty, as for a FreeText without border and contents. The
    // record then counts as having an appearance and gets a form without drawings.
    record.normalAppearance = std::move(items);
}

} // namespace kestrel
