#pragma once

#include "engine/DocumentDate.h"
#include "engine/DocumentInformation.h"
#include "engine/IndirectObjectsReferenceRegistry.h"
#include "engine/LogicalStructure.h"
#include "engine/OutputIntent.h"
#include "engine/PageTree.h"
#include "engine/Status.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class ObjectsContext;
class OutputDigestStream;
class PageDictionary;
class ResourcesDictionary;

// The structure of one PDF file above the object level: header, pages and page tree, catalog,
// output intents, XMP, information dictionary, cross-reference table and trailer.
class DocumentContext {
public:
    using Task = std::function<Status()>;

    explicit DocumentContext(ObjectsContext& objects);
    ~DocumentContext();

    // ---- the document ----
    Status PutFileHeader(int version);
    Status WritePage(const PageDictionary& page);
    // PDF_ERR_INVALID_ARGUMENT for a missing identifier or profile (shorter than 128 bytes), else PDF_OK.
    int AddOutputIntent(int subtype, const std::string& outputCondition, const std::string& identifier,
                        const std::string& registryName, const std::string& info, const std::string& profile);
    void SetDocumentInformation(const DocumentInformation& information) { information_ = information; }
    DocumentInformation& Information() { return information_; }
    Status FinishNewDocument();
    size_t PageCount() const { return pageTree_.PageCount(); }

    int OutputType() const { return outputType_; }
    // Levels A (output types 1 and 3) keep the logical structure of what is drawn.
    void SetOutputType(int outputType);
    // The logical structure of a tagged document; null when the output type does not tag.
    LogicalStructure* Structure() { return structure_.get(); }
    // Content painted outside tagged content or artifacts: the document then cannot claim level A.
    void MarkUntagged(const std::string& reason);
    // The natural language of the document's text (/Lang), a language tag such as en-US.
    void SetLanguage(const std::string& language) { language_ = language; }
    void SetOutputPath(const std::string& path) { outputPath_ = path; }
    void SetEmbedFonts(bool embed) { embedFonts_ = embed; }
    bool EmbedFonts() const { return embedFonts_; }

    // Reproducible output: "now" is the given time, and the ID is derived from the bytes written so far
    // (seen through written, which must outlive the document) instead of the output path.
    void MakeReproducible(const DocumentDate& now, const OutputDigestStream& written);
    // The time the document takes for "now": the clock, or the fixed time of reproducible output.
    DocumentDate Now() const;
    // The document ID: MD5 of the time, the output path (reproducible: the digest of the bytes written),
    // the position and the information.
    std::string ComputeDocumentId() const;
    // Stores the ID used by the trailer (encryption asks for it when the first object is written).
    const std::string& DocumentId();

    // ---- hooks for other features ----
    void AddPageEndTask(const PageDictionary* page, Task task) {
        pageTasks_[page].push_back(std::move(task));
    }
    // Runs first when the document is finished (writes the used fonts).
    void SetUsedFontsWriter(Task writer) { usedFontsWriter_ = std::move(writer); }
    // Writes the body of the Encrypt dictionary object; its presence means the document is encrypted.
    void SetEncryptDictionaryWriter(Task writer) { encryptDictionaryWriter_ = std::move(writer); }

    // ---- content ----
    Status CreateExtGState(double strokeOpacity, double fillOpacity, const std::string& blendMode,
                           ObjectId& id);

    // The resources of a page or form, as a direct dictionary.
    Status WriteResourcesDictionary(const ResourcesDictionary& resources);

    ObjectsContext& Objects() { return objects_; }

private:
    Status WriteOutputIntents();
    Status WriteXmpMetadata();
    Status WriteStructure();
    Status WriteCatalogObject();
    Status WriteInformationDictionary();
    Status WriteTrailerDictionaryValues(class DictionaryContext& trailer);
    Status RunPageTasks(const PageDictionary& page);
    void ResetForNewDocument();

    int outputType_ = 0;
    // The version of the header (14 for 1.4); a page with a user unit needs 16.
    int headerVersion_ = 14;
    bool userUnitWritten_ = false;
    ObjectsContext& objects_;
    PageTree pageTree_;
    DocumentInformation information_;
    std::vector<OutputIntentRecord> outputIntents_;
    std::optional<ObjectId> rootId_, infoId_, encryptId_, metadataId_, outputIntentsId_, structureId_;
    std::unique_ptr<LogicalStructure> structure_;
    std::string untaggedReason_;
    std::string language_;
    std::string outputPath_;
    std::optional<DocumentDate> fixedNow_;
    const OutputDigestStream* written_ = nullptr;
    std::string documentId_;
    bool embedFonts_ = true;
    std::map<const PageDictionary*, std::vector<Task>> pageTasks_;
    Task usedFontsWriter_;
    Task encryptDictionaryWriter_;
};

} // namespace kestrel
