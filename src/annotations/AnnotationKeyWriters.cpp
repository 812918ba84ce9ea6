/*
 * Writes the entries of a PDF annotation dictionary from a filled AnnotationRecord. The three
 * public functions add the common, markup and subtype keys to a dictionary that the caller opened,
 * and leave it open. Small Put helpers keep the rule that an unset optional writes neither key nor
 * value. Arrays go through the PrimitiveWriter of the ObjectsContext instead of the
 * DictionaryContext, so both must belong to the same output and a key must be written directly
 * before its array. Nested dictionaries are opened and ended within one function.
 */
#include "annotations/AnnotationKeyWriters.h"

#include "annotations/AnnotationSubtypes.h"
#include "base/TraceLog.h"
#include "base/Utf8Text.h"
#include "engine/ObjectsContext.h"
#include "engine/PdfTextString.h"

namespace kestrel::annotation_keys {

namespace {

using Subtype = AnnotationSubtype;

// Writes only the array, so the caller must have written the key or opened an outer array first.
// The end token lets the same code serve both: a newline after a dictionary value, a space for an
// array nested in another.
void PutReals(ObjectsContext& objects, const std::vector<double>& values, TokenEnd end = TokenEnd::NewLine) {
    PrimitiveWriter& writer = objects.Writer();
    writer.OpenArray();
    for (double value : values)
        writer.PutReal(value);
    writer.CloseArray(end);
}

void PutColour(ObjectsContext& objects, DictionaryContext& dictionary, const char* key,
               const std::optional<AnnotationColour>& colour) {
    if (!colour)
        return;
    dictionary.WriteKey(key);
    // PDF colour components run from 0 to 1, so byte 51 becomes 0.2. The divisor is a double
    // because integer division would turn every byte below 255 into 0.
    PutReals(objects, {(*colour)[0] / 255.0, (*colour)[1] / 255.0, (*colour)[2] / 255.0});
}

// Text strings: PDFDocEncoding when every character has a code there, else UTF-16BE after its byte-order
// mark, so that readers show the characters the host gave. Malformed UTF-8 is repaired first.
void PutString(DictionaryContext& dictionary, const char* key, const std::optional<std::string>& value) {
    if (!value)
        return;
    dictionary.WriteKey(key);
    // Valid text is encoded as it stands; only malformed text takes the path below, which logs the
    // key and repairs a copy, leaving the record's string unchanged.
    if (IsValidUtf8(*value)) {
        dictionary.PutLiteralStringValue(PdfTextStringFromUTF8(*value));
        return;
    }
    TRACE_LOG(
        "PDFCommentWriter::WriteCommentDictionary, /%s is not valid UTF-8, malformed bytes became U+FFFD",
        key);
    dictionary.PutLiteralStringValue(PdfTextStringFromUTF8(RepairUtf8(*value)));
}

void PutName(DictionaryContext& dictionary, const char* key, const std::optional<std::string>& value) {
    if (!value)
        return;
    dictionary.WriteKey(key);
    dictionary.PutNameValue(*value);
}

void PutReal(DictionaryContext& dictionary, const char* key, const std::optional<double>& value) {
    if (!value)
        return;
    dictionary.WriteKey(key);
    dictionary.PutRealValue(*value);
}

void PutBoolean(DictionaryContext& dictionary, const char* key, const std::optional<bool>& value) {
    if (!value)
        return;
    dictionary.WriteKey(key);
    dictionary.PutBooleanValue(*value);
}

void PutDate(DictionaryContext& dictionary, const char* key, const std::optional<DocumentDate>& date) {
    if (!date)
        return;
    dictionary.WriteKey(key);
    // A date that is set outside but unset inside still gets its key here, since only the outer
    // optional decides whether the entry is written.
    dictionary.PutLiteralStringValue(date->ToPdfString());
}

// Object number 0 stands for no target, as it is never the number of a usable indirect object in
// PDF, and leaves the key out.
void PutReference(DictionaryContext& dictionary, const char* key, ObjectId id) {
    if (id == 0)
        return;
    dictionary.WriteKey(key);
    dictionary.PutReferenceValue(id);
}

// Arrays written only at one of their meaningful sizes.
void PutRealsOfSize(ObjectsContext& objects, DictionaryContext& dictionary, const char* key,
                    const std::vector<double>& values, std::initializer_list<size_t> sizes) {
    // The key is written only after a size has matched, so no key is left without a value. With
    // sizes {4, 6}, a callout of 6 numbers is written and one of 5 writes nothing.
    for (size_t size : sizes) {
        if (values.size() == size) {
            dictionary.WriteKey(key);
            PutReals(objects, values);
            return;
        }
    }
}

void PutBorderStyle(ObjectsContext& objects, DictionaryContext& dictionary,
                    const std::optional<BorderStyle>& style) {
    if (!style)
        return;
    dictionary.WriteKey("BS");
    // From here to EndDictionary the output belongs to the inner dictionary, so W, S and D must be
    // finished before it is ended. A style whose members are all unset still gives an empty /BS
    // dictionary.
    DictionaryContext* inner = objects.OpenDictionary();
    PutReal(*inner, "W", style->width);
    PutName(*inner, "S", style->style);
    // PutReals goes to the shared output, so D must be the last thing written on the inner
    // dictionary at that moment. An empty pattern or one of more than two lengths leaves D out,
    // and W and S stay.
    if (!style->dash.empty() && style->dash.size() <= 2) {
        inner->WriteKey("D");
        PutReals(objects, style->dash);
    }
    objects.EndDictionary(inner);
}

void PutBorderEffect(ObjectsContext& objects, DictionaryContext& dictionary,
                     const std::optional<BorderEffect>& effect) {
    if (!effect)
        return;
    dictionary.WriteKey("BE");
    DictionaryContext* inner = objects.OpenDictionary();
    PutName(*inner, "S", effect->style);
    PutReal(*inner, "I", effect->intensity);
    objects.EndDictionary(inner);
}

// A /Filespec dictionary naming a file beside the document: its name as a byte string (/F) and as a
// text string (/UF).
void PutFileReference(ObjectsContext& objects, DictionaryContext& dictionary, const char* key,
                      const std::optional<std::string>& fileName) {
    if (!fileName)
        return;
    dictionary.WriteKey(key);
    DictionaryContext* file = objects.OpenDictionary();
    file->WriteKey("Type");
    file->PutNameValue("Filespec");
    // The same host name goes under both keys through PutString, so F and UF get identical bytes.
    PutString(*file, "F", fileName);
    PutString(*file, "UF", fileName);
    objects.EndDictionary(file);
}

void PutLineEndings(ObjectsContext& objects, DictionaryContext& dictionary,
                    const std::vector<std::string>& names) {
    // A line has two ends and the array needs a name for each, in the order given; one name or
    // three write no LE at all.
    if (names.size() != 2)
        return;
    dictionary.WriteKey("LE");
    PrimitiveWriter& writer = objects.Writer();
    writer.OpenArray();
    for (const std::string& name : names)
        writer.PutName(name);
    writer.CloseArray(TokenEnd::NewLine);
}

// Writes three numbers and, when there is a usable pattern, a nested array as the fourth element:
// border 0 0 2 with dash 3 1 gives [0 0 2 [3 1]]. A pattern of more than two lengths is left out
// while the three numbers remain.
void PutBorder(ObjectsContext& objects, DictionaryContext& dictionary, const AnnotationRecord& record) {
    if (!record.hasBorder)
        return;
    dictionary.WriteKey("Border");
    PrimitiveWriter& writer = objects.Writer();
    writer.OpenArray();
    for (double value : record.border)
        writer.PutReal(value);
    if (!record.borderDash.empty() && record.borderDash.size() <= 2)
        PutReals(objects, record.borderDash, TokenEnd::Space);
    writer.CloseArray(TokenEnd::NewLine);
}

void WriteTextKeys(DictionaryContext& dictionary, const AnnotationDetails& details) {
    PutBoolean(dictionary, "Open", details.open);
    PutName(dictionary, "Name", details.iconName);
    // The state has meaning only within its model, so the two are written together or not at all.
    if (details.state && details.stateModel) {
        PutString(dictionary, "State", details.state);
        PutString(dictionary, "StateModel", details.stateModel);
    }
}

// DA is written even when its string is empty, unlike the optional keys after it. LE is a single
// name here, since a callout has one free end, whereas lines and polygons write an array of two
// through PutLineEndings.
void WriteFreeTextKeys(ObjectsContext& objects, DictionaryContext& dictionary,
                       const AnnotationDetails& details) {
    dictionary.WriteKey("DA");
    dictionary.PutLiteralStringValue(details.defaultAppearance);
    if (details.quadding) {
        dictionary.WriteKey("Q");
        dictionary.PutIntegerValue(*details.quadding);
    }
    PutString(dictionary, "DS", details.defaultStyle);
    PutRealsOfSize(objects, dictionary, "CL", details.callout, {4, 6});
    PutBorderEffect(objects, dictionary, details.borderEffect);
    PutRealsOfSize(objects, dictionary, "RD", details.rectDifference, {4});
    PutBorderStyle(objects, dictionary, details.borderStyle);
    PutName(dictionary, "LE", details.lineEnding);
}

void WriteLineKeys(ObjectsContext& objects, DictionaryContext& dictionary, const AnnotationDetails& details) {
    dictionary.WriteKey("L");
    // The braces build a temporary vector from the fixed array, because PutReals takes a vector. L
    // is written unconditionally, with zeros if the record kept its default coordinates.
    PutReals(objects, {details.line.begin(), details.line.end()});
    PutBorderStyle(objects, dictionary, details.borderStyle);
    PutLineEndings(objects, dictionary, details.lineEndings);
    PutColour(objects, dictionary, "IC", details.interiorColour);
    PutReal(dictionary, "LL", details.leaderLength);
    PutReal(dictionary, "LLE", details.leaderExtension);
    PutBoolean(dictionary, "Cap", details.caption);
    PutReal(dictionary, "LLO", details.leaderOffset);
    PutName(dictionary, "CP", details.captionPosition);
    PutRealsOfSize(objects, dictionary, "CO", details.captionOffset, {2});
}

void WriteShapeKeys(ObjectsContext& objects, DictionaryContext& dictionary,
                    const AnnotationDetails& details) {
    PutBorderStyle(objects, dictionary, details.borderStyle);
    PutColour(objects, dictionary, "IC", details.interiorColour);
    PutBorderEffect(objects, dictionary, details.borderEffect);
    PutRealsOfSize(objects, dictionary, "RD", details.rectDifference, {4});
}

// Serves both Polygon and PolyLine; closed is true only for Polygon, and only then is a border
// effect written. Vertices is written whatever the number of coordinates.
void WritePolygonKeys(ObjectsContext& objects, DictionaryContext& dictionary,
                      const AnnotationDetails& details, bool closed) {
    dictionary.WriteKey("Vertices");
    PutReals(objects, details.vertices);
    PutLineEndings(objects, dictionary, details.lineEndings);
    PutBorderStyle(objects, dictionary, details.borderStyle);
    PutColour(objects, dictionary, "IC", details.interiorColour);
    if (closed)
        PutBorderEffect(objects, dictionary, details.borderEffect);
}

// A widget is also the terminal form field it belongs to. A button's value is the name of its state; a
// text's or a choice's are text strings (several for a list that allows them).
void WriteFieldKeys(ObjectsContext& objects, DictionaryContext& dictionary,
                    const AnnotationDetails& details) {
    PutName(dictionary, "FT", details.fieldType);
    PutString(dictionary, "T", details.fieldName);
    // Zero flags equal the PDF default for Ff, so leaving the key out means the same.
    if (details.fieldFlags != 0) {
        dictionary.WriteKey("Ff");
        dictionary.PutIntegerValue(details.fieldFlags);
    }
    const std::vector<std::string>& values = details.fieldValue;
    if (values.empty())
        return;
    // The optional compares unequal when it is unset, so a field without a type takes the text
    // path. Of several values for a button only the first is written.
    if (details.fieldType == std::string("Btn")) {
        PutName(dictionary, "V", values.front());
        return;
    }
    if (values.size() == 1) {
        PutString(dictionary, "V", values.front());
        return;
    }
    dictionary.WriteKey("V");
    PrimitiveWriter& writer = objects.Writer();
    writer.OpenArray();
    // The values go straight to the writer, so PutString cannot do the repair for them. Each one
    // is repaired before encoding, without the trace message PutString would log.
    for (const std::string& value : values)
        writer.PutLiteralString(PdfTextStringFromUTF8(RepairUtf8(value)));
    writer.CloseArray(TokenEnd::NewLine);
}

void WriteInkKeys(ObjectsContext& objects, DictionaryContext& dictionary, const AnnotationDetails& details) {
    dictionary.WriteKey("InkList");
    PrimitiveWriter& writer = objects.Writer();
    writer.OpenArray();
    // InkList is an array of arrays: strokes {1, 2, 3, 4} and {5, 6, 7, 8} become [[1 2 3 4] [5 6
    // 7 8]]. A space ends each inner array and the newline comes after the outer one.
    for (const auto& stroke : details.inkList)
        PutReals(objects, stroke, TokenEnd::Space);
    writer.CloseArray(TokenEnd::NewLine);
    PutBorderStyle(objects, dictionary, details.borderStyle);
}

} // namespace

void WriteCommonKeys(ObjectsContext& objects, DictionaryContext& dictionary, const AnnotationRecord& record,
                     ObjectId& appearanceId) {
    dictionary.WriteKey("Type");
    dictionary.PutNameValue("Annot");
    dictionary.WriteKey("Subtype");
    dictionary.PutNameValue(SubtypeName(record.subtype));
    dictionary.WriteKey("Rect");
    dictionary.PutRectangleValue(record.rect.left, record.rect.bottom, record.rect.right, record.rect.top);
    PutString(dictionary, "Contents", record.contents);
    PutString(dictionary, "NM", record.name);
    PutDate(dictionary, "M", record.modified);
    if (record.flags) {
        dictionary.WriteKey("F");
        dictionary.PutIntegerValue(*record.flags);
    }
    // Set to 0 first, so that the caller can tell from the number whether a form was referenced,
    // whatever the variable held before.
    appearanceId = 0;
    if (record.normalAppearance) {
        // The number is reserved before the form exists, as the dictionary can refer to an object
        // that comes later. Only the reference is written here, so the caller must write the form
        // under exactly this number.
        appearanceId = objects.NewObjectId();
        dictionary.WriteKey("AP");
        DictionaryContext* appearance = objects.OpenDictionary();
        appearance->WriteKey("N");
        appearance->PutReferenceValue(appearanceId);
        objects.EndDictionary(appearance);
    }
    PutBorder(objects, dictionary, record);
    PutColour(objects, dictionary, "C", record.colour);
}

// Both references are object numbers, not records, so the popup and the annotation replied to must
// have their numbers before this is called. Each key is independent of the others, and an unset
// one is simply left out.
void WriteMarkupKeys(DictionaryContext& dictionary, const MarkupInfo& markup, ObjectId replyTo,
                     ObjectId popup) {
    PutString(dictionary, "T", markup.title);
    PutReference(dictionary, "Popup", popup);
    PutReal(dictionary, "CA", markup.opacity);
    PutString(dictionary, "RC", markup.richText);
    PutDate(dictionary, "CreationDate", markup.creation);
    PutReference(dictionary, "IRT", replyTo);
    PutString(dictionary, "Subj", markup.subject);
    PutName(dictionary, "RT", markup.replyType);
    PutName(dictionary, "IT", markup.intent);
}

// Picks the writer by subtype and hands it the shared details, of which it uses only the members
// of that subtype. Where subtypes share a key, such as RD or IC, they use the same helper, so a
// change there affects all of them.
void WriteSubtypeKeys(ObjectsContext& objects, DictionaryContext& dictionary,
                      const AnnotationRecord& record) {
    const AnnotationDetails& details = record.details;
    switch (record.subtype) {
    case Subtype::Text:
        WriteTextKeys(dictionary, details);
        break;
    case Subtype::FreeText:
        WriteFreeTextKeys(objects, dictionary, details);
        break;
    case Subtype::Line:
        WriteLineKeys(objects, dictionary, details);
        break;
    case Subtype::Square:
    case Subtype::Circle:
        WriteShapeKeys(objects, dictionary, details);
        break;
    case Subtype::Polygon:
    case Subtype::PolyLine:
        WritePolygonKeys(objects, dictionary, details, record.subtype == Subtype::Polygon);
        break;
    case Subtype::Highlight:
    case Subtype::Underline:
    case Subtype::Squiggly:
    case Subtype::StrikeOut:
        dictionary.WriteKey("QuadPoints");
        // Written even when empty, unlike the arrays that go through PutRealsOfSize.
        PutReals(objects, details.quadPoints);
        break;
    case Subtype::Stamp:
        PutName(dictionary, "Name", details.iconName);
        break;
    case Subtype::Caret:
        PutRealsOfSize(objects, dictionary, "RD", details.rectDifference, {4});
        PutName(dictionary, "Sy", details.symbol);
        break;
    case Subtype::Ink:
        WriteInkKeys(objects, dictionary, details);
        break;
    case Subtype::Popup:
        PutBoolean(dictionary, "Open", details.open);
        break;
    case Subtype::FileAttachment:
        PutFileReference(objects, dictionary, "FS", details.fileName);
        PutName(dictionary, "Name", details.iconName);
        break;
    case Subtype::Movie:
        if (details.movieFile) {
            dictionary.WriteKey("Movie");
            DictionaryContext* movie = objects.OpenDictionary();
            // The file reference sits inside the Movie dictionary, so two dictionaries are nested
            // here; PutFileReference ends its own before the movie's is ended.
            PutFileReference(objects, *movie, "F", details.movieFile);
            objects.EndDictionary(movie);
        }
        break;
    case Subtype::Widget:
        WriteFieldKeys(objects, dictionary, details);
        break;
    // The remaining subtypes, Link and Screen among them, get no keys of their own and consist of
    // the groups written elsewhere.
    default:
        break;
    }
}

} // namespace kestrel::annotation_keys
