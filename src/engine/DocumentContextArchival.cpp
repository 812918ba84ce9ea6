// The archival parts of the document: output intents and the XMP metadata stream.
#include "engine/DocumentContext.h"
#include "engine/ObjectsContext.h"
#include "engine/PdfTextString.h"
#include "engine/XmpPacket.h"

namespace kestrel {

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
    if (identifier.empty() || profile.size() < 128)
        return 4;
    if (subtype != 0)
        outputType_ = subtype;
    OutputIntentRecord record;
    record.subtype = subtype;
    record.outputCondition = PdfTextStringFromUTF8(outputCondition);
    record.outputConditionIdentifier = PdfTextStringFromUTF8(identifier);
    record.registryName = PdfTextStringFromUTF8(registryName);
    record.info = PdfTextStringFromUTF8(info);
    record.components = OutputIntentRecord::ComponentsOfProfile(profile);
    record.profile = profile;
    outputIntents_.push_back(std::move(record));
    return 0;
}

Status DocumentContext::WriteOutputIntents() {
    if (outputIntents_.empty())
        return Status::Success;
    outputIntentsId_ = objects_.OpenIndirectObject();
    std::vector<ObjectId> ids;
    objects_.Writer().OpenArray();
    for (size_t i = 0; i < outputIntents_.size(); ++i) {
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
        objects_.OpenIndirectObject(profileId);
        DictionaryContext* profileDictionary = objects_.OpenDictionary();
        profileDictionary->WriteKey("N");
        profileDictionary->PutIntegerValue(record.components);
        auto stream = objects_.OpenStream(profileDictionary, false);
        stream->Stream()->Write(reinterpret_cast<const uint8_t*>(record.profile.data()),
                                record.profile.size());
        if (Failed(objects_.CloseStream(*stream)))
            return Status::Failure;
    }
    return Status::Success;
}

Status DocumentContext::WriteXmpMetadata() {
    metadataId_ = objects_.OpenIndirectObject();
    DictionaryContext* dictionary = objects_.OpenDictionary();
    dictionary->WriteKey("Type");
    dictionary->PutNameValue("Metadata");
    dictionary->WriteKey("Subtype");
    dictionary->PutNameValue("XML");
    // The packet must stay readable by tools that scan for it: never compressed.
    const bool compress = objects_.CompressStreams();
    objects_.SetCompressStreams(false);
    auto stream = objects_.OpenStream(dictionary, false);
    objects_.SetCompressStreams(compress);
    const std::string packet = BuildXmpPacket(outputType_, information_, ComputeDocumentId());
    stream->Stream()->Write(reinterpret_cast<const uint8_t*>(packet.data()), packet.size());
    return objects_.CloseStream(*stream);
}

} // namespace kestrel
