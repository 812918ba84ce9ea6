/*
 * Builds one PDF in steps: start empty, append page ranges of source files, collect information
 * and encryption settings, then write. The settings are only remembered when given and take effect
 * in Write, which checks its arguments, fills the Info dictionary, finishes the assembly and
 * saves. Without flags MuPDF saves straight to the path; with flags it saves to memory, libqpdf
 * rewrites those bytes, and that result goes to the path. Appending and writing are refused until
 * Create has made a document.
 */
#include "ReaderDocument.h"

#include "FileBytes.h"
#include "InfoKeys.h"
#include "MupdfHandle.h"
#include "OpenedPdf.h"
#include "QpdfFinishing.h"
#include "ReaderCodes.h"
#include <kestrelpdf/kestrelpdfr.h>

#include <json/json.h>

#include <memory>

namespace kpdfr {
namespace {

// Versions are times ten, so 10 to 17 accept PDF 1.0 to 1.7.
constexpr int kFirstVersion = 10;
constexpr int kLastVersion = 17;
constexpr int kKnownFlags = KPDFR_WRITE_LINEARIZE | KPDFR_WRITE_OBJECT_STREAMS;

// Text such as [1] parses but is refused, because SetInformation looks members up by name.
bool ParseJsonObject(const char* text, Json::Value& value) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const char* end = text + std::char_traits<char>::length(text);
    return reader->parse(text, end, &value, nullptr) && value.isObject();
}

} // namespace

int ReaderDocument::Create() {
    information_.clear();
    encryption_ = EncryptionRequest{};
    return assembly_.Create();
}

int ReaderDocument::SetInformation(const char* json) {
    Json::Value info;
    if (json == nullptr || !ParseJsonObject(json, info)) {
        return kInvalidArgument;
    }
    for (size_t key = 0; key < kInfoKeyCount; ++key) {
        const Json::Value& value = info[kInfoKeys[key].json];
        // A missing member or one of another type leaves the earlier text in place; an empty
        // string replaces it.
        if (!value.isString()) {
            continue;
        }
        // The search keeps at most one entry per key, so a text set twice ends up with its last
        // value.
        auto known = information_.begin();
        while (known != information_.end() && known->first != key) {
            ++known;
        }
        if (known == information_.end()) {
            information_.emplace_back(key, value.asString());
        } else {
            known->second = value.asString();
        }
    }
    ReadEncryptionRequest(info["encryptOptions"], encryption_);
    return kOk;
}

int ReaderDocument::AppendPages(const char* path, const char* password, int pageIndex) {
    if (assembly_.pdf() == nullptr) {
        return kInvalidArgument;
    }
    OpenedPdf source(session_.context());
    int code = source.OpenFile(path, password);
    if (code != kOk) {
        return code;
    }
    // For a source of five pages, -1 appends pages 0 to 4, while 5 or -2 gives kPageOutOfRange.
    if (pageIndex == -1) {
        return assembly_.Append(source, 0, source.pageCount() - 1, path);
    }
    if (pageIndex < 0 || pageIndex >= source.pageCount()) {
        return kPageOutOfRange;
    }
    return assembly_.Append(source, pageIndex, pageIndex, path);
}

int ReaderDocument::ApplyInformation() {
    fz_context* ctx = session_.context();
    int code = kOk;
    fz_var(code);
    fz_try(ctx) {
        pdf_obj* trailer = pdf_trailer(ctx, assembly_.pdf());
        pdf_obj* info = pdf_dict_get(ctx, trailer, PDF_NAME(Info));
        // With no texts collected no dictionary is made, and the loop below then has nothing to
        // put into it.
        if (!pdf_is_dict(ctx, info) && !information_.empty()) {
            info = pdf_add_new_dict(ctx, assembly_.pdf(), static_cast<int>(kInfoKeyCount));
            // The trailer takes over the reference, so info is only borrowed from here on and must
            // not be dropped.
            pdf_dict_put_drop(ctx, trailer, PDF_NAME(Info), info);
        }
        for (const auto& entry : information_) {
            pdf_dict_put_text_string(ctx, info, kInfoKeys[entry.first].pdfName, entry.second.c_str());
        }
    }
    fz_catch(ctx) {
        code = CodeForCaughtError(ctx, kOutputFailed);
    }
    return code;
}

int ReaderDocument::Write(const char* path, int flags, int pdfVersion, int streamMode) {
    if (assembly_.pdf() == nullptr || path == nullptr || (flags & ~kKnownFlags) != 0 ||
        pdfVersion < kFirstVersion || pdfVersion > kLastVersion || streamMode < KPDFR_STREAMS_PRESERVE ||
        streamMode > KPDFR_STREAMS_COMPRESS) {
        return kInvalidArgument;
    }
    FileEncryption encryption;
    // Settled before the document is touched, so refused encryption settings leave it as it was.
    if (!EncryptionFor(encryption_, pdfVersion, encryption)) {
        return kInvalidArgument;
    }
    int code = ApplyInformation();
    if (code == kOk) {
        code = assembly_.Finish();
    }
    if (code != kOk) {
        return code;
    }
    SaveOptions options{pdfVersion, streamMode, &encryption};
    if (flags == 0) {
        return SavePdfToFile(session_.context(), assembly_.pdf(), options, path);
    }
    return SaveFinishedByQpdf(options, flags, path);
}

int ReaderDocument::SaveFinishedByQpdf(const SaveOptions& options, int flags, const char* path) {
    BufferHandle plain(session_.context());
    int code = SavePdfToBuffer(session_.context(), assembly_.pdf(), options, plain.receive());
    if (code != kOk) {
        return code;
    }
    unsigned char* bytes = nullptr;
    // bytes points into the buffer held by plain, which must therefore live until libqpdf has read
    // it.
    size_t length = fz_buffer_storage(session_.context(), plain.get(), &bytes);
    // The plain file is already encrypted if encryption was asked for, so libqpdf needs a password
    // to open it. Object streams stay uncompressed only in the uncompress mode.
    QpdfFinishing finishing{(flags & KPDFR_WRITE_LINEARIZE) != 0, (flags & KPDFR_WRITE_OBJECT_STREAMS) != 0,
                            options.streamMode != KPDFR_STREAMS_UNCOMPRESS,
                            options.encryption->ownerPassword.c_str()};
    std::string finished;
    // path is first used after this succeeds, so a failed rewrite does not touch the target.
    code = FinishWithQpdf(bytes, length, finishing, finished);
    return code == kOk ? WriteWholeFile(path, reinterpret_cast<const unsigned char*>(finished.data()),
                                        finished.size())
                       : code;
}

} // namespace kpdfr
