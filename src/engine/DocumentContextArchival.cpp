// The archival parts of the document: output intents, the logical structure and the XMP metadata stream.
#include "base/HostLog.h"
#include "base/TraceLog.h"
#include "engine/DocumentContext.h"
#include "engine/ObjectsContext.h"
#include "engine/PdfTextString.h"
#include "engine/XmpPacket.h"

#include <kestrelpdf/kestrelpdf.h>

namespace kestrel {

namespace {

// The output types come in pairs: 1 and 2 are levels A and B of part 1, 3 and 4 the same levels of
// part 2. The arithmetic on outputType_ further down relies on this numbering.
bool IsLevelA(int outputType) {
    return outputType == 1 || outputType == 3;
}

} // namespace

// Changing between types 1 and 3 keeps the structure and the elements already recorded in it.
// Changing to another type destroys it, so a pointer obtained earlier from Structure() is then
// dangling, and going back to a level A type starts with an empty structure.
void DocumentContext::SetOutputType(int outputType) {
    outputType_ = outputType;
    if (IsLevelA(outputType) && !structure_)
        structure_ = std::make_unique<LogicalStructure>();
    else if (!IsLevelA(outputType))
        structure_.reset();
}

// The first reason is kept and later ones are dropped. Without a structure there is no level A
// claim to lose, so the call does nothing.
void DocumentContext::MarkUntagged(const std::string& reason) {
    if (structure_ && untaggedReason_.empty())
        untaggedReason_ = reason;
}

// Level A stands for the structure: without it the document claims level B of its part, and says why.
Status DocumentContext::WriteStructure() {
    if (!structure_)
        return Status::Success;
    // Losing level A is not an error: the reason is logged, structureId_ stays unset and the
    // document is still finished.
    if (!untaggedReason_.empty()) {
        HostLog::Write("Archival output claims PDF/A-%d level B, not A: %s\n", outputType_ <= 2 ? 1 : 2,
                       untaggedReason_.c_str());
        TRACE_LOG("DocumentContext::WriteStructure, no logical structure, claiming level B: %s",
                  untaggedReason_.c_str());
        return Status::Success;
    }
    ObjectId root = 0;
    // With a structure present, type 1 gives part 1 and type 3 gives part 2.
    if (Failed(structure_->Write(objects_, outputType_ <= 2 ? 1 : 2, root)))
        return Status::Failure;
    // Set only once the whole tree is written, because WriteXmpMetadata takes a set structureId_
    // as proof that level A may be claimed.
    structureId_ = root;
    return Status::Success;
}

// Reads the colour space signature at bytes 16 to 19 of the ICC header, so a profile with "CMYK"
// there yields 4. The length test keeps substr within the text for profiles shorter than 20 bytes.
int OutputIntentRecord::ComponentsOfProfile(const std::string& profile) {
    if (profile.size() < 20)
        return 3;
    const std::string signature = profile.substr(16, 4);
    if (signature == "CMYK")
        return 4;
    if (signature == "GRAY")
        return 1;
    if (signature == "MCH6")
        return 6;
    return 3; // "RGB ", "3CLR" and anything unknown
}

int DocumentContext::AddOutputIntent(int subtype, const std::string& outputCondition,
                                     const std::string& identifier, const std::string& registryName,
                                     const std::string& info, const std::string& profile) {
    // Checked before anything is changed, so a refused call leaves both the output type and the
    // list of intents as they were. 128 bytes is the size of an ICC header.
    if (identifier.empty() || profile.size() < 128)
        return PDF_ERR_INVALID_ARGUMENT;
    // A nonzero subtype also selects the output type of the whole document. With several intents
    // the last nonzero subtype decides, while subtype 0 leaves the type alone.
    if (subtype != 0)
        SetOutputType(subtype);
    OutputIntentRecord record;
    record.subtype = subtype;
    // The texts are converted from UTF-8 here, so WriteOutputIntents can write the stored strings
    // as they are.
    record.outputCondition = PdfTextStringFromUTF8(outputCondition);
    record.outputConditionIdentifier = PdfTextStringFromUTF8(identifier);
    record.registryName = PdfTextStringFromUTF8(registryName);
    record.info = PdfTextStringFromUTF8(info);
    record.components = OutputIntentRecord::ComponentsOfProfile(profile);
    record.profile = profile;
    outputIntents_.push_back(std::move(record));
    return PDF_OK;
}

// Writes one array object that refers to the intents, then each intent followed by its profile
// stream. With no intents outputIntentsId_ stays unset and nothing is written.
Status DocumentContext::WriteOutputIntents() {
    if (outputIntents_.empty())
        return Status::Success;
    outputIntentsId_ = objects_.OpenIndirectObject();
    std::vector<ObjectId> ids;
    objects_.Writer().OpenArray();
    for (size_t i = 0; i < outputIntents_.size(); ++i) {
        // The numbers are reserved while the array is being written, and the objects behind them
        // follow in the second loop. Both loops must run over the list in the same order for
        // ids[i] to match outputIntents_[i].
        ids.push_back(objects_.NewObjectId());
        objects_.PutReference(ids.back(), 0, TokenEnd::Space);
    }
    objects_.Writer().CloseArray(TokenEnd::NewLine);
    objects_.CloseIndirectObject();

    for (size_t i = 0; i < outputIntents_.size(); ++i) {
        const OutputIntentRecord& record = outputIntents_[i];
        objects_.OpenIndirectObject(ids[i]);
        DictionaryContext* intent = objects_.OpenDictionary();
        intent->WriteKey("Type");
        intent->PutNameValue("OutputIntent");
        if (record.subtype >= 1 && record.subtype <= 4) {
            intent->WriteKey("S");
            intent->PutNameValue("GTS_PDFA1");
        }
        // Optional texts are left out when empty. The identifier below is written without a test
        // because AddOutputIntent refuses an empty one.
        if (!record.outputCondition.empty()) {
            intent->WriteKey("OutputCondition");
            intent->PutLiteralStringValue(record.outputCondition);
        }
        intent->WriteKey("OutputConditionIdentifier");
        intent->PutLiteralStringValue(record.outputConditionIdentifier);
        if (!record.registryName.empty()) {
            intent->WriteKey("RegistryName");
            intent->PutLiteralStringValue(record.registryName);
        }
        if (!record.info.empty()) {
            intent->WriteKey("Info");
            intent->PutLiteralStringValue(record.info);
        }
        // 0 can stand for "no profile" because object number 0 is the head of the free list and
        // never a real object.
        ObjectId profileId = 0;
        if (!record.profile.empty()) {
            profileId = objects_.NewObjectId();
            intent->WriteKey("DestOutputProfile");
            intent->PutReferenceValue(profileId);
        }
        if (Failed(objects_.EndDictionary(intent)))
            return Status::Failure;
        objects_.CloseIndirectObject();
        if (profileId == 0)
            continue;
        // The profile is a stream, which PDF allows only as an indirect object of its own, so it
        // is opened after the intent object is closed.
        objects_.OpenIndirectObject(profileId);
        DictionaryContext* profileDictionary = objects_.OpenDictionary();
        profileDictionary->WriteKey("N");
        // N must agree with the colour space of the embedded profile, which is why it was taken
        // from the profile's own header.
        profileDictionary->PutIntegerValue(record.components);
        auto stream = objects_.OpenStream(profileDictionary, false);
        stream->Stream()->Write(reinterpret_cast<const uint8_t*>(record.profile.data()),
                                record.profile.size());
        if (Failed(objects_.CloseStream(*stream)))
            return Status::Failure;
    }
    return Status::Success;
}

// Must run after WriteStructure, since the level claimed in the packet depends on whether
// structureId_ was set.
Status DocumentContext::WriteXmpMetadata() {
    metadataId_ = objects_.OpenIndirectObject();
    DictionaryContext* dictionary = objects_.OpenDictionary();
    dictionary->WriteKey("Type");
    dictionary->PutNameValue("Metadata");
    dictionary->WriteKey("Subtype");
    dictionary->PutNameValue("XML");
    // The packet must stay readable by tools that scan for it: never compressed.
    const bool compress = objects_.CompressStreams();
    // The setting is shared by the whole objects context, so it is switched off just for opening
    // this stream and then put back to its former value.
    objects_.SetCompressStreams(false);
    auto stream = objects_.OpenStream(dictionary, false);
    objects_.SetCompressStreams(compress);
    // A level A document whose structure was not written claims level B of the same part.
    const int claimed = IsLevelA(outputType_) && !structureId_ ? outputType_ + 1 : outputType_;
    // The claimed type is the next number when the structure is missing: 1 becomes 2 and 3 becomes
    // 4, while types 2 and 4 pass through unchanged.
    const std::string packet = BuildXmpPacket(claimed, information_, ComputeDocumentId());
    stream->Stream()->Write(reinterpret_cast<const uint8_t*>(packet.data()), packet.size());
    return objects_.CloseStream(*stream);
}

} // namespace kestrel
