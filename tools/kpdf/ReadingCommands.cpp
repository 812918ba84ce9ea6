// The subcommands that work on existing PDF files.
#include "Arguments.h"
#include "Commands.h"
#include "Failure.h"
#include "GreyPageFiles.h"
#include "InputBytes.h"
#include "PageFileNames.h"
#include "ProgressBar.h"
#include "ProtectedOutput.h"
#include "SameFile.h"

#include <kestrelpdf/kestrelpdf.h>

#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace kpdf {

namespace {

const char* PasswordOf(const Arguments& arguments, std::string& storage) {
    const auto password = arguments.Value("--password");
    if (!password)
        return nullptr;
    storage = *password;
    return storage.c_str();
}

// A failure of reading inputs. A refused password for a file that opens without one (its user password is
// empty) is refused as qpdf and pdfinfo refuse it; the message says that the password is not needed.
int FailReading(const std::string& what, int code, const std::vector<std::string>& inputs,
                const char* password) {
    if (code != PDF_ERR_READ_PASSWORD || password == nullptr || *password == 0)
        return Fail(what, code);
    for (const std::string& input : inputs) {
        int pages = 0;
        if (GetPDFFilePageCount(input.c_str(), &pages, nullptr) == PDF_OK)
            return Fail(what, code, input + " opens without a password: leave out --password");
    }
    return Fail(what, code);
}

std::string KindsInWords(int flags) {
    static const std::pair<int, const char*> kNames[] = {{PDF_KIND_TEXT, "text"},
                                                         {PDF_KIND_IMAGES, "images"},
                                                         {PDF_KIND_SCAN, "scanned pages"},
                                                         {PDF_KIND_INVISIBLE_TEXT, "invisible text layer"},
                                                         {PDF_KIND_ENCRYPTED, "encrypted"},
                                                         {PDF_KIND_PDFA, "PDF/A"},
                                                         {PDF_KIND_ANNOTATIONS, "annotations"},
                                                         {PDF_KIND_FORM_FIELDS, "form fields"}};
    std::string words;
    for (const auto& [flag, name] : kNames)
        if (flags & flag)
            words += (words.empty() ? "" : ", ") + std::string(name);
    return words.empty() ? "nothing visible" : words;
}

struct InfoPrint {
    double version = 0;
    std::vector<std::pair<std::string, std::string>> entries;
};

void CollectInfo(void* userData, double version, const char* author, const char* title, const char* subject,
                 const char* keywords, const char* creator, const char* producer, const char* created,
                 const char* modified) {
    auto* info = static_cast<InfoPrint*>(userData);
    info->version = version;
    info->entries = {{"Title", title},       {"Author", author},    {"Subject", subject},
                     {"Keywords", keywords}, {"Creator", creator},  {"Producer", producer},
                     {"Created", created},   {"Modified", modified}};
}

} // namespace

int InfoCommand(int argc, char** argv) {
    Arguments arguments(argc, argv, 2, {"--password"}, {});
    if (!arguments.Error().empty())
        return UsageError("info", arguments.Error());
    if (arguments.Positional().size() != 1)
        return UsageError("info", "give one PDF file");
    const std::string& path = arguments.Positional()[0];
    std::string storage;
    const char* password = PasswordOf(arguments, storage);
    int pages = 0;
    if (const int code = GetPDFFilePageCount(path.c_str(), &pages, password); code != PDF_OK)
        return FailReading(path, code, {path}, password);
    std::string bytes;
    if (!ReadBytes(path, bytes))
        return Fail(path, PDF_ERR_FILE_OPEN);
    int kinds = 0;
    const int kindCode = GetPdfType(bytes.data(), static_cast<int>(bytes.size()), &kinds, password);
    InfoPrint info;
    GetPDFInfoFromPDFStream(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()), password, CollectInfo);
    std::printf("File:      %s\n", path.c_str());
    std::printf("Pages:     %d\n", pages);
    std::printf("Version:   %.1f\n", info.version);
    std::printf("Contains:  %s\n", kindCode == PDF_OK ? KindsInWords(kinds).c_str() : "unknown");
    for (const auto& [key, value] : info.entries)
        if (!value.empty())
            std::printf("%-10s %s\n", (key + ":").c_str(), value.c_str());
    return 0;
}

int RenderCommand(int argc, char** argv) {
    Arguments arguments(argc, argv, 2, {"-o", "--dpi", "--format", "--pages", "--password", "--quality"},
                        {"--grey", "-q"});
    const int dpi = arguments.Integer("--dpi", 150);
    const int quality = arguments.Integer("--quality", 90);
    if (!arguments.Error().empty())
        return UsageError("render", arguments.Error());
    if (arguments.Positional().size() != 1 || !arguments.Value("-o"))
        return UsageError("render", "give one PDF file and -o PATTERN");
    std::string pattern = *arguments.Value("-o");
    if (pattern.find('%') == std::string::npos)
        return UsageError("render", "the output pattern needs a %d for the page number");
    const std::string format = arguments.Value("--format").value_or("");
    if (!format.empty()) {
        if (format != "png" && format != "jpeg" && format != "tiff")
            return UsageError("render", "--format is png, jpeg or tiff");
        const std::string extension = "." + std::string(format == "jpeg"   ? "jpg"
                                                        : format == "tiff" ? "tif"
                                                                           : "png");
        if (pattern.size() < extension.size() ||
            pattern.compare(pattern.size() - extension.size(), extension.size(), extension) != 0)
            pattern += extension;
    }
    const std::string& path = arguments.Positional()[0];
    std::string storage;
    const char* password = PasswordOf(arguments, storage);
    std::string bytes;
    if (!ReadBytes(path, bytes))
        return Fail(path, PDF_ERR_FILE_OPEN);
    int pages = 0;
    const int counted = GetPDFStreamPageCount(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              static_cast<int>(bytes.size()), &pages, password);
    if (counted != PDF_OK)
        return FailReading(path, counted, {path}, password);
    int first = 1, last = pages;
    if (const auto range = arguments.Value("--pages")) {
        if (!ParsePageRange(*range, first, last))
            return UsageError("render", "--pages is A-B, A or A-");
        if (last == 0 || last > pages)
            last = pages;
        if (first > pages)
            return Fail(path + " page " + std::to_string(first), PDF_ERR_READ_PAGE_RANGE);
    }
    for (int page = first; page <= last; ++page)
        if (const std::string problem = OutputIsAnInput(PathForPage(pattern, page), {path}); !problem.empty())
            return UsageError("render", problem);
    ProgressBar progress(last - first + 1, arguments.Flag("-q"));
    for (int page = first; page <= last; ++page) {
        const int code = arguments.Flag("--grey")
                             ? WriteGreyPage(bytes, page - 1, dpi, pattern, quality, password)
                             : ReadPdfPages(bytes.data(), static_cast<long long>(bytes.size()), page - 1, 1,
                                            dpi, pattern.c_str(), password, quality);
        if (code != PDF_OK)
            return Fail(path + " page " + std::to_string(page), code);
        progress.Advance(page - first + 1);
    }
    return 0;
}

// The value options of a command that writes a PDF it may protect.
std::set<std::string> WithProtection(std::set<std::string> options) {
    options.insert(std::begin(kProtectionOptions), std::end(kProtectionOptions));
    return options;
}

int MergeCommand(int argc, char** argv) {
    Arguments arguments(argc, argv, 2, WithProtection({"-o", "--password"}), {});
    Protection protection;
    if (arguments.Error().empty())
        if (const std::string problem = ReadProtection(arguments, protection); !problem.empty())
            return UsageError("merge", problem);
    if (!arguments.Error().empty())
        return UsageError("merge", arguments.Error());
    if (arguments.Positional().empty() || !arguments.Value("-o"))
        return UsageError("merge", "give the PDF files to merge and -o OUTPUT");
    const std::string output = *arguments.Value("-o");
    if (const std::string problem = OutputIsAnInput(output, arguments.Positional()); !problem.empty())
        return UsageError("merge", problem);
    std::vector<const char*> inputs;
    for (const std::string& input : arguments.Positional())
        inputs.push_back(input.c_str());
    std::string storage;
    const char* password = PasswordOf(arguments, storage);
    std::vector<const char*> passwords(inputs.size(), password);
    const int code = WriteProtected(protection, output, [&](const std::string& path) {
        return MergePdfFiles(path.c_str(), inputs.data(), passwords.data(), static_cast<int>(inputs.size()));
    });
    return code == PDF_OK ? 0 : FailReading("merging into " + output, code, arguments.Positional(), password);
}

int SplitCommand(int argc, char** argv) {
    Arguments arguments(argc, argv, 2, WithProtection({"-o", "--pages", "--password"}), {});
    Protection protection;
    if (arguments.Error().empty())
        if (const std::string problem = ReadProtection(arguments, protection); !problem.empty())
            return UsageError("split", problem);
    if (!arguments.Error().empty())
        return UsageError("split", arguments.Error());
    if (arguments.Positional().size() != 1 || !arguments.Value("-o") || !arguments.Value("--pages"))
        return UsageError("split", "give one PDF file, --pages A-B and -o OUTPUT");
    int first = 0, last = 0;
    if (!ParsePageRange(*arguments.Value("--pages"), first, last))
        return UsageError("split", "--pages is A-B, A or A-");
    std::string storage;
    const std::string& input = arguments.Positional()[0];
    const std::string output = *arguments.Value("-o");
    if (const std::string problem = OutputIsAnInput(output, {input}); !problem.empty())
        return UsageError("split", problem);
    const char* password = PasswordOf(arguments, storage);
    const int code = WriteProtected(protection, output, [&](const std::string& path) {
        return SplitPdfFile(input.c_str(), password, first - 1, path.c_str(), last - 1);
    });
    return code == PDF_OK ? 0 : FailReading(input, code, {input}, password);
}

int AnnotsCommand(int argc, char** argv) {
    Arguments arguments(argc, argv, 2, {"--page", "--password"}, {});
    const int page = arguments.Integer("--page", 0);
    if (!arguments.Error().empty())
        return UsageError("annots", arguments.Error());
    if (arguments.Positional().size() != 1)
        return UsageError("annots", "give one PDF file");
    std::string storage;
    const std::string& path = arguments.Positional()[0];
    auto print = [](void*, const char* json) { std::printf("%s\n", json); };
    const char* password = PasswordOf(arguments, storage);
    const int code = ReadPdfAnnot(path.c_str(), 0, page > 0 ? page - 1 : -1, password, print, nullptr);
    return code == PDF_OK ? 0 : FailReading(path, code, {path}, password);
}

} // namespace kpdf
