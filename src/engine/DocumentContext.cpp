/*
 * Writes the document-level parts of a PDF: the header, the page objects with their resources, and
 * the closing objects down to the trailer. WritePage puts out one page at a time and registers its
 * id with the page tree. FinishNewDocument then writes what depends on the finished pages. Its
 * steps pass ids on through members such as rootId_, infoId_ and encryptId_, and an unset id means
 * that its entry is left out, so a step must run before the one that refers to it. At the end the
 * state of the document is cleared for the next one.
 */
#include "engine/DocumentContext.h"

#include "base/TraceLog.h"
#include "engine/ObjectsContext.h"
#include "engine/OutputDigestStream.h"
#include "engine/PageDictionary.h"
#include "engine/PdfTextString.h"
#include "engine/encryption/Md5.h"

namespace kestrel {

DocumentContext::DocumentContext(ObjectsContext& objects) : objects_(objects), pageTree_(objects) {}

DocumentContext::~DocumentContext() = default;

Status DocumentContext::PutFileHeader(int version) {
    const char* versionText = nullptr;
    switch (version) {
    case 10:
        versionText = "PDF-1.0";
        break;
    case 11:
        versionText = "PDF-1.1";
        break;
    case 12:
        versionText = "PDF-1.2";
        break;
    case 13:
        versionText = "PDF-1.3";
        break;
    case 0:
    case 14:
        versionText = "PDF-1.4";
        break;
    case 15:
        versionText = "PDF-1.5";
        break;
    case 16:
        versionText = "PDF-1.6";
        break;
    case 17:
    case 18:
        versionText = "PDF-1.7";
        break;
    default:
        break;
    }
    // Kept for WriteCatalogObject, which compares it with 16. The default 0 must be stored as the
    // 14 it stands for in the header.
    headerVersion_ = version == 0 ? 14 : version;
    if (versionText)
        objects_.Writer().PutComment(versionText);
    static const uint8_t kBinaryMarker[] = {0x25, 0xBD, 0xBE, 0xBC, 0xBF, 0x0D, 0x0A};
    objects_.Writer().WriteRaw(kBinaryMarker, sizeof kBinaryMarker);
    return Status::Success;
}

Status DocumentContext::WritePage(const PageDictionary& page) {
    const ObjectId pageId = objects_.OpenIndirectObject();
    DictionaryContext* dictionary = objects_.OpenDictionary();
    dictionary->WriteKey("Type");
    dictionary->PutNameValue("Page");
    dictionary->WriteKey("Parent");
    // The parent is asked for before the page is added to the tree. AddPage at the end completes
    // the pair, so no other page may be added in between.
    dictionary->PutReferenceValue(pageTree_.LeafForNextPage());
    // Boxes are kept in points and written in the page's units.
    const double unit = page.UserUnit();
    // With a unit of 2, a box 20000 points wide is written as 10000.
    auto putBox = [&](const PDFRectangle& box) {
        dictionary->PutRectangleValue(box.left / unit, box.bottom / unit, box.right / unit, box.top / unit);
    };
    const PDFRectangle& media = page.MediaBox();
    dictionary->WriteKey("MediaBox");
    putBox(media);
    // A unit of 1 is the PDF default and is left out. Any other is noted, because the catalog may
    // then have to declare a later version.
    if (unit != 1) {
        dictionary->WriteKey("UserUnit");
        dictionary->PutRealValue(unit);
        userUnitWritten_ = true;
    }
    if (page.IsRotationSet()) {
        dictionary->WriteKey("Rotate");
        dictionary->PutIntegerValue(page.Rotation());
    }
    // A crop box equal to the media box says nothing new, since PDF takes the media box when there
    // is none.
    if (page.cropBox.set && !(page.cropBox.box == media)) {
        dictionary->WriteKey("CropBox");
        putBox(page.cropBox.box);
    }
    // The remaining boxes default to the crop box, not directly to the media box. With media 600
    // wide and crop 500 wide, a trim box equal to the crop box is left out, but one equal to the
    // media box must be written.
    const PDFRectangle& reference = page.cropBox.set ? page.cropBox.box : media;
    const std::pair<const char*, const PageDictionary::OptionalBox*> boxes[] = {
        {"BleedBox", &page.bleedBox}, {"TrimBox", &page.trimBox}, {"ArtBox", &page.artBox}};
    for (const auto& [key, optional] : boxes) {
        if (optional->set && !(optional->box == reference)) {
            dictionary->WriteKey(key);
            putBox(optional->box);
        }
    }
    if (!page.Annotations().empty()) {
        dictionary->WriteKey("Annots");
        objects_.Writer().OpenArray();
        for (ObjectId annotation : page.Annotations())
            objects_.PutReference(annotation, 0, TokenEnd::Space);
        objects_.Writer().CloseArray(TokenEnd::NewLine);
    }
    dictionary->WriteKey("Resources");
    if (Failed(WriteResourcesDictionary(page.Resources()))) {
        TRACE_LOG("DocumentContext::WritePage, failed to write resources dictionary");
        return Status::Failure;
    }
    const auto& contents = page.ContentStreams();
    // A single stream is referred to directly, several as an array in painting order, as readers
    // join them in that order. A page without streams gets no Contents key, which makes it a blank
    // page.
    if (contents.size() == 1) {
        dictionary->WriteKey("Contents");
        dictionary->PutReferenceValue(contents.front());
    } else if (contents.size() > 1) {
        dictionary->WriteKey("Contents");
        objects_.Writer().OpenArray();
        for (ObjectId content : contents)
            objects_.PutReference(content, 0, TokenEnd::Space);
        objects_.Writer().CloseArray(TokenEnd::NewLine);
    }
    if (structure_) {
        // Called while the page's dictionary is still open, because the key it may return belongs
        // in there; the page's id is already known by then.
        if (const auto parentKey = structure_->PageWritten(page, pageId)) {
            dictionary->WriteKey("StructParents");
            dictionary->PutIntegerValue(*parentKey);
        }
    }
    if (Failed(objects_.EndDictionary(dictionary))) {
        TRACE_LOG("DocumentContext::WritePage, unexpected failure. Failed to end dictionary in page write.");
        return Status::Failure;
    }
    objects_.CloseIndirectObject();
    // From here on the page counts in the tree. Its tasks come after the object is closed, so they
    // can write objects of their own.
    pageTree_.AddPage(pageId);
    return RunPageTasks(page);
}

// Runs the tasks stored for this page, in order. They are found by the page's address, so it must
// be the same object they were registered for. The first failure ends the run.
Status DocumentContext::RunPageTasks(const PageDictionary& page) {
    auto found = pageTasks_.find(&page);
    if (found == pageTasks_.end())
        return Status::Success;
    // Taken out of the map before the first one runs: a task that registers another cannot disturb
    // this loop, and none is run twice. After a failure the remaining tasks are gone as well.
    std::vector<Task> tasks = std::move(found->second);
    pageTasks_.erase(found);
    for (Task& task : tasks)
        if (Failed(task()))
            return Status::Failure;
    return Status::Success;
}

// Writes the dictionary in place, as the value of a key the caller has just written, and not as an
// object of its own.
Status DocumentContext::WriteResourcesDictionary(const ResourcesDictionary& resources) {
    DictionaryContext* dictionary = objects_.OpenDictionary();
    if (!resources.ProcSets().empty()) {
        dictionary->WriteKey("ProcSet");
        objects_.Writer().OpenArray();
        for (const std::string& name : resources.ProcSets())
            objects_.Writer().PutName(name, TokenEnd::Space);
        objects_.Writer().CloseArray(TokenEnd::NewLine);
    }
    // Each category is a nested dictionary from resource name to object reference; one without
    // entries is left out entirely.
    for (const char* category :
         {"XObject", "ExtGState", "Font", "ColorSpace", "Pattern", "Shading", "Properties"}) {
        const auto entries = resources.Entries(category);
        if (entries.empty())
            continue;
        dictionary->WriteKey(category);
        DictionaryContext* map = objects_.OpenDictionary();
        for (const auto& [name, id] : entries) {
            map->WriteKey(name);
            map->PutReferenceValue(id);
        }
        objects_.EndDictionary(map);
    }
    return objects_.EndDictionary(dictionary);
}

// Closes the document. Whatever creates objects has to run before the cross-reference table, which
// records where they are. A failure returns at once, leaving the output incomplete and the state
// not reset.
Status DocumentContext::FinishNewDocument() {
    if (usedFontsWriter_ && Failed(usedFontsWriter_()))
        return Status::Failure;
    // Readers refuse a catalog without a page tree: a document without pages gets an empty one.
    pageTree_.LeafForNextPage();
    if (Failed(pageTree_.Write()))
        return Status::Failure;
    // A catalog that has already been written is not written again, and neither are the parts that
    // only it refers to. Otherwise these come first, because the catalog needs their ids.
    if (!rootId_) {
        if (Failed(WriteOutputIntents()))
            return Status::Failure;
        if (Failed(WriteStructure()))
            return Status::Failure;
        if (outputType_ != 0 && Failed(WriteXmpMetadata()))
            return Status::Failure;
        if (Failed(WriteCatalogObject()))
            return Status::Failure;
    }
    if (Failed(WriteInformationDictionary()))
        return Status::Failure;
    // The callback supplies just the body: the object is opened and closed here, and its id is
    // kept for the trailer.
    if (encryptDictionaryWriter_) {
        encryptId_ = objects_.OpenIndirectObject();
        if (Failed(encryptDictionaryWriter_()))
            return Status::Failure;
        objects_.CloseIndirectObject();
    }
    // Filled in by WriteXrefTable and repeated after startxref, where readers look first to find
    // the table.
    int64_t xrefPosition = 0;
    if (Failed(objects_.WriteXrefTable(xrefPosition)))
        return Status::Failure;
    objects_.Writer().PutKeyword("trailer");
    DictionaryContext* trailer = objects_.OpenDictionary();
    if (Failed(WriteTrailerDictionaryValues(*trailer)))
        return Status::Failure;
    if (Failed(objects_.EndDictionary(trailer)))
        return Status::Failure;
    objects_.Writer().PutKeyword("startxref");
    objects_.Writer().PutInteger(xrefPosition, TokenEnd::NewLine);
    objects_.Writer().WriteRaw("%%EOF");
    ResetForNewDocument();
    return Status::Success;
}

// Clears what belongs to one document. Settings such as language_, outputType_ and headerVersion_
// are not touched and carry over to the next.
void DocumentContext::ResetForNewDocument() {
    pageTree_.Reset();
    outputIntents_.clear();
    rootId_.reset();
    infoId_.reset();
    encryptId_.reset();
    metadataId_.reset();
    outputIntentsId_.reset();
    structureId_.reset();
    // Replaced by an empty structure rather than removed, so that a document context that tags its
    // output goes on doing so.
    if (structure_)
        structure_ = std::make_unique<LogicalStructure>();
    untaggedReason_.clear();
    information_ = DocumentInformation();
    documentId_.clear();
    userUnitWritten_ = false;
    objects_.ResetForNewDocument();
}

Status DocumentContext::WriteCatalogObject() {
    rootId_ = objects_.OpenIndirectObject();
    DictionaryContext* catalog = objects_.OpenDictionary();
    catalog->WriteKey("Type");
    catalog->PutNameValue("Catalog");
    catalog->WriteKey("Pages");
    catalog->PutReferenceValue(pageTree_.RootId());
    if (metadataId_) {
        catalog->WriteKey("Metadata");
        catalog->PutReferenceValue(*metadataId_);
    }
    if (outputIntentsId_) {
        catalog->WriteKey("OutputIntents");
        catalog->PutReferenceValue(*outputIntentsId_);
    }
    // The Marked flag goes only with a structure tree, so a document without one does not claim to
    // be tagged.
    if (structureId_) {
        catalog->WriteKey("StructTreeRoot");
        catalog->PutReferenceValue(*structureId_);
        catalog->WriteKey("MarkInfo");
        DictionaryContext* markInfo = objects_.OpenDictionary();
        markInfo->WriteKey("Marked");
        markInfo->PutBooleanValue(true);
        objects_.EndDictionary(markInfo);
    }
    if (!language_.empty()) {
        catalog->WriteKey("Lang");
        catalog->PutLiteralStringValue(PdfTextStringFromUTF8(language_));
    }
    // The header is written before any page is known: a later version is declared here.
    if (userUnitWritten_ && headerVersion_ < 16) {
        catalog->WriteKey("Version");
        catalog->PutNameValue("1.6");
    }
    // The object is closed even when ending the dictionary fails, and the failure is reported
    // afterwards.
    const Status ended = objects_.EndDictionary(catalog);
    objects_.CloseIndirectObject();
    return ended;
}

Status DocumentContext::WriteInformationDictionary() {
    // infoId_ stays unset here, and the trailer then has no Info entry.
    if (information_.IsEmpty())
        return Status::Success;
    infoId_ = objects_.OpenIndirectObject();
    DictionaryContext* info = objects_.OpenDictionary();
    const std::pair<const char*, const std::string*> texts[] = {
        {"Title", &information_.title},     {"Author", &information_.author},
        {"Subject", &information_.subject}, {"Keywords", &information_.keywords},
        {"Creator", &information_.creator}, {"Producer", &information_.producer}};
    for (const auto& [key, value] : texts) {
        if (value->empty())
            continue;
        info->WriteKey(key);
        info->PutLiteralStringValue(*value);
    }
    if (information_.creationDate.IsSet()) {
        info->WriteKey("CreationDate");
        info->PutLiteralStringValue(information_.creationDate.ToPdfString());
    }
    if (information_.modDate.IsSet()) {
        info->WriteKey("ModDate");
        info->PutLiteralStringValue(information_.modDate.ToPdfString());
    }
    // Trapped takes a name, not a boolean. Unknown is what PDF assumes without the key, so it is
    // not written.
    if (information_.trapped != DocumentInformation::Trapped::Unknown) {
        info->WriteKey("Trapped");
        info->PutNameValue(information_.trapped == DocumentInformation::Trapped::True ? "True" : "False");
    }
    for (const auto& [key, value] : information_.additionalEntries) {
        // The value is written only if its key was accepted. An additional Title is dropped when
        // the title above was written, but goes in when that title was empty.
        if (info->WriteKey(key) == Status::Success)
            info->PutLiteralStringValue(value);
    }
    const Status ended = objects_.EndDictionary(info);
    objects_.CloseIndirectObject();
    return ended;
}

Status DocumentContext::WriteTrailerDictionaryValues(DictionaryContext& trailer) {
    trailer.WriteKey("Size");
    // The count has to be taken after the last object was opened, which is why the trailer comes
    // after all of them.
    trailer.PutIntegerValue(static_cast<long long>(objects_.Registry().Count()));
    if (!rootId_) {
        TRACE_LOG(
            "DocumentContext::WriteTrailerDictionaryValues, Unexpected Failure. Didn't find catalog object "
            "while writing trailer");
        return Status::Failure;
    }
    trailer.WriteKey("Root");
    trailer.PutReferenceValue(*rootId_);
    if (encryptId_) {
        trailer.WriteKey("Encrypt");
        trailer.PutReferenceValue(*encryptId_);
    }
    if (infoId_) {
        trailer.WriteKey("Info");
        trailer.PutReferenceValue(*infoId_);
    }
    trailer.WriteKey("Tag");
    trailer.PutNameValue("Tavrix");
    // An encrypted file needs the identifier because readers may use it in deriving the key.
    if (outputType_ != 0 || encryptId_) {
        // The identifier is never encrypted: the trailer is not an indirect object.
        const std::string& id = DocumentId();
        trailer.WriteKey("ID");
        PrimitiveWriter& writer = objects_.Writer();
        writer.OpenArray();
        // The first string identifies the document for good and the second its latest revision; in
        // a newly written file they are equal.
        writer.PutBytesAsHex(id, TokenEnd::Space);
        writer.PutBytesAsHex(id, TokenEnd::Space);
        writer.CloseArray(TokenEnd::NewLine);
    }
    return Status::Success;
}

// Fixes the time and lets a digest of the output replace the path in the identifier. The stream is
// kept by address, so it must outlive the computation.
void DocumentContext::MakeReproducible(const DocumentDate& now, const OutputDigestStream& written) {
    fixedNow_ = now;
    written_ = &written;
}

DocumentDate DocumentContext::Now() const {
    return fixedNow_ ? *fixedNow_ : DocumentDate::Now();
}

// Hashes the time, the path or digest, the output position and the information values. The
// position grows with each write, so the result depends on the moment of the call; DocumentId
// therefore computes it once and keeps it.
std::string DocumentContext::ComputeDocumentId() const {
    std::string input = Now().ToPdfString();
    // The same document written to memory and to a file gives the same bytes: no path then.
    input += written_ ? written_->DigestSoFar() : outputPath_;
    // Without an output stream the position counts as 0.
    const auto* output = objects_.OutputStream();
    input += std::to_string(output ? output->Position() : 0);
    for (const std::string* text : {&information_.title, &information_.author, &information_.subject,
                                    &information_.keywords, &information_.creator, &information_.producer})
        input += *text;
    input += information_.creationDate.ToPdfString();
    input += information_.modDate.ToPdfString();
    input += information_.trapped == DocumentInformation::Trapped::True    ? "True"
             : information_.trapped == DocumentInformation::Trapped::False ? "False"
                                                                           : "Unknown";
    for (const auto& entry : information_.additionalEntries)
        input += entry.second;
    return Md5(input);
}

// The first call settles the identifier, and later changes to the information do not alter it. The
// empty string means not yet computed, which is how ResetForNewDocument makes the next document
// get its own.
const std::string& DocumentContext::DocumentId() {
    if (documentId_.empty())
        documentId_ = ComputeDocumentId();
    return documentId_;
}

Status DocumentContext::CreateExtGState(double strokeOpacity, double fillOpacity,
                                        const std::string& blendMode, ObjectId& id) {
    // Checked before an object is opened, so a refusal writes nothing and leaves id alone. The
    // limits 0 and 1 themselves are accepted.
    if (strokeOpacity < 0 || strokeOpacity > 1 || fillOpacity < 0 || fillOpacity > 1)
        return Status::Failure;
    id = objects_.OpenIndirectObject();
    DictionaryContext* dictionary = objects_.OpenDictionary();
    dictionary->WriteKey("Type");
    dictionary->PutNameValue("ExtGState");
    dictionary->WriteKey("CA");
    dictionary->PutRealValue(strokeOpacity);
    dictionary->WriteKey("ca");
    dictionary->PutRealValue(fillOpacity);
    dictionary->WriteKey("AIS");
    dictionary->PutBooleanValue(false);
    // Normal is the blend mode a page starts with, so it needs no entry.
    if (blendMode != "Normal") {
        dictionary->WriteKey("BM");
        dictionary->PutNameValue(blendMode);
    }
    const Status ended = objects_.EndDictionary(dictionary);
    objects_.CloseIndirectObject();
    return ended;
}

} // namespace kestrel
