#pragma once

#include "annotations/AppearanceItem.h"
#include "engine/DocumentDate.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

// The subtypes the host can name, numbered as the "type" table of the annotation JSON.
enum class AnnotationSubtype {
    None = 0,
    Text,
    Link,
    FreeText,
    Line,
    Square,
    Circle,
    Polygon,
    PolyLine,
    Highlight,
    Underline,
    Squiggly,
    StrikeOut,
    Stamp,
    Caret,
    Ink,
    Popup,
    FileAttachment,
    Sound,
    Movie,
    Widget,
    Screen,
    PrinterMark,
    TrapNet,
    Watermark,
    ThreeD,
    RichMedia,
    XFAWidget,
};

// An RGB colour of the interface (bytes 0..255).
using AnnotationColour = std::array<uint8_t, 3>;

struct MarkupInfo {
    std::optional<std::string> title;
    std::optional<double> opacity;
    std::optional<std::string> richText;
    std::optional<DocumentDate> creation;
    std::optional<std::string> subject;
    std::optional<std::string> replyType;
    std::optional<std::string> intent;
};

struct BorderStyle {
    std::optional<double> width;
    std::optional<std::string> style;
    // Whole numbers as given; lengths in the page's units once scaled for a user unit.
    std::vector<double> dash;
};

struct BorderEffect {
    std::optional<std::string> style;
    std::optional<double> intensity;
};

// The keys of every subtype in one record; a subtype reads and writes only its own.
struct AnnotationDetails {
    // Text and Popup
    std::optional<bool> open;
    // Text and Stamp
    std::optional<std::string> iconName;
    std::optional<std::string> state, stateModel;
    // FreeText
    std::string defaultAppearance;
    std::optional<int> quadding;
    std::optional<std::string> defaultStyle;
    std::vector<double> callout;
    std::optional<std::string> lineEnding;
    // several subtypes
    std::optional<BorderStyle> borderStyle;
    std::optional<BorderEffect> borderEffect;
    std::vector<double> rectDifference;
    std::optional<AnnotationColour> interiorColour;
    std::vector<std::string> lineEndings;
    // Line
    std::array<double, 4> line{0, 0, 0, 0};
    std::optional<double> leaderLength, leaderExtension, leaderOffset;
    std::optional<bool> caption;
    std::optional<std::string> captionPosition;
    std::vector<double> captionOffset;
    // Polygon and PolyLine
    std::vector<double> vertices;
    // text markup
    std::vector<double> quadPoints;
    // Caret
    std::optional<std::string> symbol;
    // Ink
    std::vector<std::vector<double>> inkList;
    // FileAttachment: the file it names (not embedded)
    std::optional<std::string> fileName;
    // Movie: the movie file it plays
    std::optional<std::string> movieFile;
    // Widget: the form field it is: type (Btn, Tx, Ch, Sig) with its flags, name and value
    std::optional<std::string> fieldType, fieldName;
    int fieldFlags = 0;
    std::vector<std::string> fieldValue;
};

struct AnnotationRectangle {
    double left = 0, bottom = 0, right = 0, top = 0;
};

// One annotation of an AddAnnotationToPage call; records live until the call ends.
struct AnnotationRecord {
    explicit AnnotationRecord(AnnotationSubtype type);

    const AnnotationRecord* inReplyTo = nullptr;
    const AnnotationRecord* popup = nullptr;
    AnnotationSubtype subtype;
    AnnotationRectangle rect;
    std::optional<std::string> contents;
    std::optional<std::string> name;
    // Set but unset inside when the text was not a PDF date: then written as an empty string.
    std::optional<DocumentDate> modified;
    std::optional<int> flags;
    std::optional<AppearanceItems> normalAppearance, rolloverAppearance, downAppearance;
    bool hasBorder = false;
    // Whole numbers as given; lengths in the page's units once scaled for a user unit.
    std::array<double, 3> border{0, 0, 0};
    std::vector<double> borderDash;
    std::optional<AnnotationColour> colour;
    bool isMarkup;
    MarkupInfo markup;
    AnnotationDetails details;
};

} // namespace kestrel
