// The module's one function: a file written again by libqpdf (see QpdfModule.h and QpdfFinishing.h).
#include "../QpdfModule.h"
#include "../ReaderCodes.h"

// libqpdf's headers without its old smart pointer.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>
#include <new>
#include <type_traits>

namespace {

// A library must not print: libqpdf's warnings and messages go nowhere.
std::shared_ptr<QPDFLogger> SilentLogger() {
    std::shared_ptr<QPDFLogger> logger = QPDFLogger::create();
    logger->setInfo(logger->discard());
    logger->setWarn(logger->discard());
    logger->setError(logger->discard());
    return logger;
}

void Rewrite(const unsigned char* bytes, size_t length, const KpdfrQpdfRequest& request, void* context,
             void (*take)(void* context, const char* file, size_t length)) {
    QPDF pdf;
    pdf.setLogger(SilentLogger());
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("document", reinterpret_cast<const char*>(bytes), length, request.password);
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // The streams as MuPDF wrote them.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(request.compressObjectStreams != 0);
    writer.setObjectStreamMode(request.objectStreams != 0 ? qpdf_o_generate : qpdf_o_disable);
    writer.setLinearization(request.linearize != 0);
    // An encrypted file's identifier is part of its key; libqpdf keeps it.
    writer.setDeterministicID(!pdf.isEncrypted());
    writer.write();
    std::unique_ptr<Buffer> file(writer.getBuffer());
    take(context, reinterpret_cast<const char*>(file->getBuffer()), file->getSize());
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
KpdfrQpdfRewrite(const unsigned char* bytes, size_t length, const KpdfrQpdfRequest* request, void* context,
                 void (*take)(void* context, const char* file, size_t length)) {
    try {
        Rewrite(bytes, length, *request, context, take);
        return kpdfr::kOk;
    } catch (const std::bad_alloc&) {
        return kpdfr::kNoMemory;
    } catch (const std::exception&) {
        return kpdfr::kOutputFailed;
    } catch (...) {
        return kpdfr::kOutputFailed;
    }
}

static_assert(std::is_same<decltype(&KpdfrQpdfRewrite), KpdfrQpdfRewriteFunction>::value,
              "the module's function is the one the library looks up");
