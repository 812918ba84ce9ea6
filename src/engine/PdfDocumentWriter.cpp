#include "engine/PdfDocumentWriter.h"

#include "engine/IEncryption.h"
#include "interface/TraceLog.h"

namespace kestrel {

PdfDocumentWriter::PdfDocumentWriter() : document_(objects_) {}

PdfDocumentWriter::~PdfDocumentWriter() {
    objects_.SetEncryption(nullptr);
    outputFile_.Close();
}

void PdfDocumentWriter::Configure(const LogSettings& log, const WriterOptions& options) {
    TraceLog::Instance().ConfigureLog(log.logFileLocation, log.useLog, log.startWithBOM);
    objects_.SetCompressStreams(options.compressStreams);
    document_.SetEmbedFonts(options.embedFonts);
}

Status PdfDocumentWriter::SetupEncryption(const WriterOptions& options, int /*pdfVersion*/) {
    if (!options.encryption.enabled)
        return Status::Success;
    TRACE_LOG("PdfDocumentWriter::SetupEncryption, encryption is not supported by this build");
    return Status::Failure;
}

Status PdfDocumentWriter::StartPdf(const std::string& utf8Path, int pdfVersion, const LogSettings& log,
                                   const WriterOptions& options) {
    Configure(log, options);
    if (Failed(outputFile_.OpenFile(utf8Path, false)))
        return Status::Failure;
    objects_.SetOutputStream(outputFile_.Stream());
    document_.SetOutputPath(utf8Path);
    if (Failed(SetupEncryption(options, pdfVersion))) {
        outputFile_.Close();
        return Status::Failure;
    }
    return document_.PutFileHeader(pdfVersion);
}

Status PdfDocumentWriter::StartPdfStream(IByteWriterWithPosition& stream, int pdfVersion,
                                         const LogSettings& log, const WriterOptions& options) {
    Configure(log, options);
    if (Failed(SetupEncryption(options, pdfVersion)))
        return Status::Failure;
    objects_.SetOutputStream(&stream);
    return document_.PutFileHeader(pdfVersion);
}

Status PdfDocumentWriter::EndPdf() {
    const Status finished = document_.FinishNewDocument();
    if (Failed(outputFile_.Flush()))
        return Status::Failure;
    return finished;
}

} // namespace kestrel
