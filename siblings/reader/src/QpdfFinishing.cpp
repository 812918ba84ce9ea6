#include "QpdfFinishing.h"

#include "ReaderCodes.h"

// libqpdf's headers without its old smart pointer.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>
#include <new>

namespace kpdfr {
namespace {

// A library must not print: libqpdf's warnings and messages go nowhere.
std::shared_ptr<QPDFLogger> SilentLogger() {
    std::shared_ptr<QPDFLogger> logger = QPDFLogger::create();
    logger->setInfo(logger->discard());
    logger->setWarn(logger->discard());
    logger->setError(logger->discard());
    return logger;
}

void Rewrite(const unsigned char* bytes, size_t length, const QpdfFinishing& finishing, std::string& out) {
    QPDF pdf;
    pdf.setLogger(SilentLogger());
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("document", reinterpret_cast<const char*>(bytes), length, finishing.password);
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // The streams as MuPDF wrote them.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(finishing.compressObjectStreams);
    writer.setObjectStreamMode(finishing.objectStreams ? qpdf_o_generate : qpdf_o_disable);
    writer.setLinearization(finishing.linearize);
    // An encrypted file's identifier is part of its key; libqpdf keeps it.
    writer.setDeterministicID(!pdf.isEncrypted());
    writer.write();
    std::unique_ptr<Buffer> file(writer.getBuffer());
    out.assign(reinterpret_cast<const char*>(file->getBuffer()), file->getSize());
}

} // namespace

int FinishWithQpdf(const unsigned char* bytes, size_t length, const QpdfFinishing& finishing,
                   std::string& out) {
    try {
        Rewrite(bytes, length, finishing, out);
        return kOk;
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    } catch (const std::exception&) {
        return kOutputFailed;
    }
}

} // namespace kpdfr
