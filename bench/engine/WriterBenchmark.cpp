// Writes many pages and reports pages per second and the peak resident memory of the process.
//   bench_writer file|memory PAGES CONTENT_BYTES [OUTPUT]
// Run each case in its own process (run.sh does) so the peak belongs to that case alone.
#include "content/PDFPage.h"
#include "content/PageContentContext.h"
#include "interface/WriterInstance.h"

#include <kestrelpdf/kestrelpdf.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>

using namespace kestrel;

namespace {

long PeakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Varied drawing operators, so the compressor has realistic work.
std::string MakeContent(size_t bytes) {
    std::string content;
    content.reserve(bytes + 64);
    for (unsigned i = 0; content.size() < bytes; ++i)
        content += std::to_string(i % 595) + " " + std::to_string((i * 7) % 842) + " m " +
                   std::to_string((i * 13) % 595) + " " + std::to_string((i * 3) % 842) + " l S\r\n";
    content.resize(bytes);
    return content;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s file|memory PAGES CONTENT_BYTES [OUTPUT]\n", argv[0]);
        return 2;
    }
    const bool toFile = std::string(argv[1]) == "file";
    const int pages = std::atoi(argv[2]);
    const std::string content = MakeContent(static_cast<size_t>(std::atol(argv[3])));
    const std::string output = argc > 4 ? argv[4] : "bench.pdf";

    const auto start = std::chrono::steady_clock::now();
    int result = 0;
    std::unique_ptr<WriterInstance> writer(WriterInstance::Create("{}", output.c_str(), toFile, result));
    if (!writer) {
        std::fprintf(stderr, "cannot start: %d\n", result);
        return 1;
    }
    DocumentContext& document = writer->Engine()->Document();
    for (int i = 0; i < pages; ++i) {
        auto page = std::make_unique<PDFPage>(PDFRectangle{0, 0, 595, 842});
        if (!content.empty()) {
            PageContentContext* context = StartPageContentContext(document, *page);
            context->WriteRaw(content);
            EndPageContentContext(context);
        }
        if (writer->CommitPage(std::move(page)) != PDF_OK)
            return 1;
    }
    if (writer->Finish() != PDF_OK)
        return 1;
    size_t bytes = 0;
    if (const kestrel::OutputMemoryStream* memory = writer->MemoryOutput())
        bytes = memory->Size(); // the host's callback would get this very buffer
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-6s pages=%-6d content=%-7s %9.0f pages/s  %7.2f s  peak RSS %7.1f MB%s\n", argv[1], pages,
                argv[3], pages / seconds, seconds, PeakResidentKilobytes() / 1024.0,
                toFile ? "" : ("  (document " + std::to_string(bytes / (1024 * 1024)) + " MB)").c_str());
    return 0;
}
