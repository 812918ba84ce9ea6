/*
 * Carries one PDF from its configuration to the finished output, in a file or in memory. Create
 * reads the settings first, since starting the engine needs the PDF version, log and options from
 * them, then applies the output intent and the document information. CommitPage and PaintWatermark
 * work on the engine's document until Finish ends it. Finish then drops the engine, and a null
 * writer_ is how these methods refuse later calls with PDF_ERR_INVALID_ARGUMENT. The font
 * repository is built on the engine's document, so both Finish and the destructor reset it before
 * the engine.
 */
#include "interface/WriterInstance.h"

#include "base/HostLog.h"
#include "content/PDFPage.h"
#include "content/PageContentContext.h"
#include "content/PageWatermark.h"
#include "content/Watermark.h"
#include "engine/SrgbProfile.h"
#include "fonts/UsedFontsRepository.h"
#include "interface/Configuration.h"
#include "platform/SourceDateEpoch.h"

#include <kestrelpdf/kestrelpdf.h>

namespace kestrel {

namespace {

const char kIccRegistry[] = "http://www.color.org";

// SOURCE_DATE_EPOCH makes the output reproducible; a value that is not a count of seconds is not used.
std::optional<int64_t> SourceDateEpochSeconds() {
    const platform::SourceDateEpoch epoch = platform::ReadSourceDateEpoch();
    if (epoch.state == platform::SourceDateEpoch::State::Malformed)
        HostLog::Write("SOURCE_DATE_EPOCH \"%s\" is not a count of seconds since 1970, ignored.\n",
                       epoch.text.c_str());
    if (epoch.state != platform::SourceDateEpoch::State::Valid)
        return std::nullopt;
    return epoch.seconds;
}

} // namespace

// The held-handle members only store this pointer here, so it does not matter that the object is
// still under construction.
WriterInstance::WriterInstance()
    : heldPages_(HandleKind::Page, this), heldWatermarks_(HandleKind::Watermark, this),
      heldWatermarkForms_(HandleKind::WatermarkForm, this) {}

// Defined here because destroying the previous watermark needs the complete type, which the header
// only declares ahead.
void WriterInstance::SetWatermark(std::unique_ptr<Watermark> watermark) {
    watermark_ = std::move(watermark);
}

void WriterInstance::SetWatermarkForm(std::unique_ptr<WatermarkForm> form) {
    watermarkForm_ = std::move(form);
}

WriterInstance::~WriterInstance() {
    // A page may still hold a content stream open on the engine's output.
    heldPages_.Clear();
    usedFonts_.reset();
    // An unfinished document never reaches its target; a finished one that failed afterwards is removed.
    writer_.reset();
    // The engine was started on this stream, so the stream must outlive it.
    memoryStream_.reset();
    // Until Finish fills placedOutput_ its path is empty and this removes nothing.
    if (errorFlag_)
        platform::RemoveFileIfUnchanged(placedOutput_);
}

WriterInstance* WriterInstance::Create(const char* configJson, const char* outputPath, bool toFile,
                                       int& result) {
    result = PDF_OK;
    auto writer = std::make_unique<WriterInstance>();
    LogSettings log;
    WriterOptions options;
    // No configuration at all means every default; any other text must be a configuration that can be
    // followed, or the host would get a document other than the one it asked for.
    const bool configured = configJson && *configJson;
    if (configured) {
        const std::string problem = ReadConfiguration(configJson, writer->settings_, options, log);
        if (!problem.empty()) {
            HostLog::Write("Configuration refused: %s\n", problem.c_str());
            result = PDF_ERR_INVALID_ARGUMENT;
            return nullptr;
        }
    }
    options.sourceDateEpoch = SourceDateEpochSeconds();

    // StartFile turns outputPath into a std::string, which must not be made from null; InitWriter
    // has refused that case.
    int code = toFile ? writer->StartFile(outputPath, log, options) : writer->StartMemory(log, options);
    if (code != PDF_OK && toFile)
        writer->errorFlag_ = true;
    if (code == PDF_OK)
        code = writer->ApplyOutputIntent();
    // configured also rules out a null configJson, which could not become the std::string
    // parameter.
    if (code == PDF_OK && configured) {
        code = writer->ApplyDocumentInformation(configJson);
        if (code != PDF_OK)
            writer->errorFlag_ = true;
    }
    // Returning without release() destroys the writer; placedOutput_ is still empty, as only
    // Finish fills it, so no file is removed.
    if (code != PDF_OK) {
        result = code;
        return nullptr;
    }
    return writer.release();
}

UsedFontsRepository& WriterInstance::UsedFonts() {
    if (!usedFonts_)
        usedFonts_ = std::make_unique<UsedFontsRepository>(writer_->Document(), fontFolders_);
    return *usedFonts_;
}

int WriterInstance::StartFile(const std::string& outputPath, const LogSettings& log,
                              const WriterOptions& options) {
    outputPath_ = outputPath;
    writer_ = std::make_unique<PdfDocumentWriter>();
    const Status started = writer_->StartPdf(outputPath, settings_.pdfVersion, log, options);
    return Failed(started) ? PDF_ERR_WRITER : PDF_OK;
}

int WriterInstance::StartMemory(const LogSettings& log, const WriterOptions& options) {
    writer_ = std::make_unique<PdfDocumentWriter>();
    // A member, not a local: the engine writes to it until Finish, and MemoryOutput hands it out
    // afterwards.
    memoryStream_ = std::make_unique<OutputMemoryStream>();
    if (Failed(writer_->StartPdfStream(*memoryStream_, settings_.pdfVersion, log, options)))
        return PDF_ERR_WRITER;
    return PDF_OK;
}

int WriterInstance::ApplyOutputIntent() {
    if (!writer_)
        return PDF_ERR_INVALID_ARGUMENT;
    DocumentContext& document = writer_->Document();
    // Type 0 without a language sets nothing; type 0 with "de-DE" sets only the language; any
    // other type without a language falls back to "en-US".
    if (settings_.language || settings_.pdfOutputType != 0)
        document.SetLanguage(settings_.language.value_or("en-US"));
    if (settings_.pdfOutputType == 0)
        return PDF_OK;
    const int code = document.AddOutputIntent(settings_.pdfOutputType, "", "Custom", kIccRegistry,
                                              "sRGB IEC61966-2.1", SrgbProfile());
    // Set even when AddOutputIntent failed; its code is still returned, and Create then discards
    // the writer.
    document.SetOutputType(settings_.pdfOutputType);
    return code;
}

int WriterInstance::ApplyDocumentInformation(const std::string& json) {
    if (!writer_)
        return PDF_ERR_INVALID_ARGUMENT;
    DocumentContext& document = writer_->Document();
    ReadDocumentInformation(json, document.Information(), fontFolders_, document.Now());
    return PDF_OK;
}

// The page is consumed either way: it is destroyed on return even when writing it fails.
int WriterInstance::CommitPage(std::unique_ptr<PDFPage> page) {
    if (!writer_ || !page)
        return PDF_ERR_INVALID_ARGUMENT;
    DocumentContext& document = writer_->Document();
    if (PageContentContext* open = page->CurrentContentContext())
        EndPageContentContext(open);
    return Failed(document.WritePage(*page)) ? PDF_ERR_WRITER : PDF_OK;
}

int WriterInstance::PaintWatermark(PDFPage& page) {
    if (!writer_)
        return PDF_ERR_INVALID_ARGUMENT;
    return WriteWatermarkToPage(writer_->Document(), page, watermark_.get(), watermarkForm_);
}

int WriterInstance::Finish() {
    if (!writer_)
        return PDF_ERR_INVALID_ARGUMENT;
    // Readers open no PDF without pages: a document that ends without any, because none was added or
    // every one failed, gets a blank page of the configured size (A4 without one).
    if (writer_->Document().PageCount() == 0) {
        HostLog::Write("No page was written: the document gets one blank page, readers open no PDF without "
                       "pages\n");
        // Each side falls back on its own: a width of 300 with no height gives 300 x 842.
        const double width = settings_.pageWidth > 0 ? settings_.pageWidth : 595;
        const double height = settings_.pageHeight > 0 ? settings_.pageHeight : 842;
        if (CommitPage(std::make_unique<PDFPage>(PDFRectangle{0, 0, width, height})) != PDF_OK)
            return PDF_ERR_WRITER;
    }
    const Status finished = writer_->EndPdf();
    // Read before the engine goes, and also after a failed EndPdf: the destructor needs it to
    // remove the file of a failed writer.
    placedOutput_ = writer_->PlacedOutput();
    usedFonts_.reset();
    writer_.reset();
    return Failed(finished) ? PDF_ERR_WRITER : PDF_OK;
}

} // namespace kestrel
