#pragma once

#include "engine/OutputMemoryStream.h"
#include "engine/PdfDocumentWriter.h"
#include "engine/WriterOptions.h"
#include "imaging/ImagePageWriter.h"
#include "imaging/WriterSettings.h"
#include "interface/HeldHandles.h"
#include "platform/ReplacedFile.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrel {

class PDFPage;
class UsedFontsRepository;
class Watermark;
struct WatermarkForm;

// One PDF being written, from an init export to ReleasePdf.
class WriterInstance : public ImagePageWriter {
public:
    WriterInstance();
    ~WriterInstance() override;
    WriterInstance(const WriterInstance&) = delete;
    WriterInstance& operator=(const WriterInstance&) = delete;

    // The init exports; null with the reason in result when the writer cannot start.
    static WriterInstance* Create(const char* configJson, const char* outputPath, bool toFile, int& result);

    int StartFile(const std::string& outputPath, const LogSettings& log, const WriterOptions& options);
    int StartMemory(const LogSettings& log, const WriterOptions& options);
    int ApplyOutputIntent();
    int ApplyDocumentInformation(const std::string& json);
    int CommitPage(std::unique_ptr<PDFPage> page) override;
    int PaintWatermark(PDFPage& page) override;
    int Finish();
    // The memory output, without a copy; null for a file writer.
    const OutputMemoryStream* MemoryOutput() const { return memoryStream_.get(); }

    PdfDocumentWriter* Engine() const override { return writer_.get(); }
    // The document's fonts, made on first use; only while Engine() is not null.
    UsedFontsRepository& UsedFonts();
    WriterSettings& Settings() { return settings_; }
    const WriterSettings& Settings() const override { return settings_; }
    void MarkFailed() override { errorFlag_ = true; }
    bool HasFailed() const { return errorFlag_; }
    const std::string& ColourClusterError() const { return colourClusterError_; }
    void SetColourClusterError(const std::string& text) override { colourClusterError_ = text; }
    // The writer-wide watermark and, once a page has been painted with it, its form.
    Watermark* CurrentWatermark() const { return watermark_.get(); }
    WatermarkForm* CurrentWatermarkForm() const { return watermarkForm_.get(); }
    void SetWatermark(std::unique_ptr<Watermark> watermark);
    void SetWatermarkForm(std::unique_ptr<WatermarkForm> form);
    // What the host was given through this writer and has not given back; destroyed with the writer.
    HeldHandles<PDFPage>& HeldPages() { return heldPages_; }
    HeldHandles<Watermark>& HeldWatermarks() { return heldWatermarks_; }
    HeldHandles<WatermarkForm>& HeldWatermarkForms() { return heldWatermarkForms_; }

private:
    WriterSettings settings_;
    std::string outputPath_;
    // The file a finished document put in place: the only file a failure may delete.
    platform::FileIdentity placedOutput_;
    bool errorFlag_ = false;
    std::string colourClusterError_;
    std::unique_ptr<PdfDocumentWriter> writer_;
    // The folders the document information names for fonts, and the fonts of the document.
    std::vector<std::string> fontFolders_;
    std::unique_ptr<UsedFontsRepository> usedFonts_;
    std::unique_ptr<OutputMemoryStream> memoryStream_;
    std::unique_ptr<Watermark> watermark_;
    std::unique_ptr<WatermarkForm> watermarkForm_;
    HeldHandles<PDFPage> heldPages_;
    HeldHandles<Watermark> heldWatermarks_;
    HeldHandles<WatermarkForm> heldWatermarkForms_;
};

} // namespace kestrel
