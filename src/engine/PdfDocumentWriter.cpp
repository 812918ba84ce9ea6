/*
 * Ties one document's output, encryption and contents together. A start call applies the settings,
 * connects the objects context to a file or a caller's stream, prepares encryption and writes the
 * header. Callers then work through the document and objects contexts, and EndPdf writes the rest
 * and closes the file. The encryption helper calls back for the document identifier, and the
 * document context calls back for the encryption dictionary, so both callbacks rely on this writer
 * staying alive and in place.
 */
#include "engine/PdfDocumentWriter.h"

#include "base/TraceLog.h"
#include "engine/encryption/EncryptionHelper.h"

namespace kestrel {

// The document context is built on objects_, which is declared before it and so already exists
// here.
PdfDocumentWriter::PdfDocumentWriter() : document_(objects_) {}

PdfDocumentWriter::~PdfDocumentWriter() {
    // encryption_ is declared last and therefore destroyed first; detaching it keeps objects_ from
    // holding a pointer to a freed helper while the other members go.
    objects_.SetEncryption(nullptr);
    // A document that was never finished leaves the target of its file as it was.
    outputFile_.Discard();
}

// The log is reached through a shared instance, so these settings reach beyond this writer.
void PdfDocumentWriter::Configure(const LogSettings& log, const WriterOptions& options) {
    TraceLog::Instance().ConfigureLog(log.logFileLocation, log.useLog, log.startWithBOM);
    objects_.SetCompressStreams(options.compressStreams);
    document_.SetEmbedFonts(options.embedFonts);
}

IByteWriterWithPosition* PdfDocumentWriter::Output(IByteWriterWithPosition& target,
                                                   const WriterOptions& options) {
    if (!options.sourceDateEpoch)
        return &target;
    // The digest is a member because the objects context writes through it, and the document
    // context is handed it, long after this call returns.
    digest_ = std::make_unique<OutputDigestStream>(target);
    document_.MakeReproducible(DocumentDate::AtEpochSeconds(*options.sourceDateEpoch), *digest_);
    return digest_.get();
}

// Versions are tens, so 17 becomes 1.7, and 0 is taken as 14, that is 1.4. Without encryption
// enabled neither the helper nor the dictionary callback is installed.
void PdfDocumentWriter::SetupEncryption(const WriterOptions& writerOptions, int pdfVersion) {
    const EncryptionOptions& options = writerOptions.encryption;
    if (!options.enabled)
        return;
    encryption_ = std::make_unique<EncryptionHelper>();
    if (writerOptions.sourceDateEpoch)
        encryption_->UseDerivedVectors();
    // The key depends on the first /ID string, which is fixed when the first object is written: by then
    // the document information is known and goes into the identifier.
    encryption_->StartEncryption((pdfVersion == 0 ? 14 : pdfVersion) / 10.0, options.userPassword,
                                 options.ownerPassword, options.userPermissionFlags,
                                 [this] { return document_.DocumentId(); });
    objects_.SetEncryption(encryption_.get());
    document_.SetEncryptDictionaryWriter([this] { return WriteEncryptDictionary(); });
}

// Fails when no encryption is active, before anything is written.
Status PdfDocumentWriter::WriteEncryptDictionary() {
    if (!encryption_ || !encryption_->IsEncrypting())
        return Status::Failure;
    const EncryptDictionaryValues values = encryption_->DictionaryValues();
    // A reader needs the O and U strings to work out the key, so they must not be encrypted with
    // it themselves. Every path from here runs through the matching resume below.
    encryption_->SuspendStringEncryption();
    DictionaryContext* dictionary = objects_.OpenDictionary();
    dictionary->WriteKey("Filter");
    dictionary->PutNameValue("Standard");
    dictionary->WriteKey("V");
    dictionary->PutIntegerValue(values.V);
    if (values.lengthBits != 0) {
        dictionary->WriteKey("Length");
        dictionary->PutIntegerValue(values.lengthBits);
    }
    dictionary->WriteKey("R");
    dictionary->PutIntegerValue(values.R);
    dictionary->WriteKey("O");
    dictionary->PutBytesAsHexValue(values.O);
    dictionary->WriteKey("U");
    dictionary->PutBytesAsHexValue(values.U);
    dictionary->WriteKey("P");
    dictionary->PutIntegerValue(values.P);
    dictionary->WriteKey("EncryptMetadata");
    dictionary->PutBooleanValue(true);
    // AES is declared through a crypt filter: CF defines StdCF, and StmF and StrF select it for
    // streams and strings. The nested dictionaries are closed innermost first, before the outer
    // one gets its next key.
    if (values.aes) {
        dictionary->WriteKey("CF");
        DictionaryContext* filters = objects_.OpenDictionary();
        filters->WriteKey("StdCF");
        DictionaryContext* standard = objects_.OpenDictionary();
        standard->WriteKey("Type");
        standard->PutNameValue("CryptFilter");
        standard->WriteKey("CFM");
        standard->PutNameValue("AESV2");
        standard->WriteKey("AuthEvent");
        standard->PutNameValue("DocOpen");
        standard->WriteKey("Length");
        standard->PutIntegerValue(128);
        objects_.EndDictionary(standard);
        objects_.EndDictionary(filters);
        dictionary->WriteKey("StmF");
        dictionary->PutNameValue("StdCF");
        dictionary->WriteKey("StrF");
        dictionary->PutNameValue("StdCF");
    }
    const Status ended = objects_.EndDictionary(dictionary);
    encryption_->ResumeStringEncryption();
    return ended;
}

Status PdfDocumentWriter::StartPdf(const std::string& utf8Path, int pdfVersion, const LogSettings& log,
                                   const WriterOptions& options) {
    Configure(log, options);
    if (Failed(outputFile_.OpenFile(utf8Path, false)))
        return Status::Failure;
    // The output has to be connected before the header is written, so that the header also passes
    // through the digest when there is one.
    objects_.SetOutputStream(Output(*outputFile_.Stream(), options));
    document_.SetOutputPath(utf8Path);
    SetupEncryption(options, pdfVersion);
    return document_.PutFileHeader(pdfVersion);
}

// The stream remains in use until EndPdf detaches it, so it must live at least that long.
Status PdfDocumentWriter::StartPdfStream(IByteWriterWithPosition& stream, int pdfVersion,
                                         const LogSettings& log, const WriterOptions& options) {
    Configure(log, options);
    SetupEncryption(options, pdfVersion);
    objects_.SetOutputStream(Output(stream, options));
    return document_.PutFileHeader(pdfVersion);
}

// If finishing the document fails, the file is not closed here, and the destructor discards it.
Status PdfDocumentWriter::EndPdf() {
    if (Failed(document_.FinishNewDocument()))
        return Status::Failure;
    const Status closed = outputFile_.Close();
    // Detached whether or not closing succeeded, since the stream behind it is no longer to be
    // written.
    objects_.SetOutputStream(nullptr);
    return closed;
}

} // namespace kestrel
