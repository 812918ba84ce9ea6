// The subcommands that work on existing PDF files.
#include "Arguments.h"
#include "Commands.h"
#include "Failure.h"
#include "GreyPageFiles.h"
#include "OutputProblem.h"
#include "PageFileNames.h"
#include "ProgressBar.h"
#include "ProtectedOutput.h"
#include "SameFile.h"
#include "StandardStreams.h"
#include "TemporaryFile.h"

#include <kestrelpdf/kestrelpdf.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kpdf {

namespace {

// Null means that no password was given, which differs from an empty one. Otherwise the result
// points into storage, which the caller has to keep alive and unchanged for as long as it uses the
// password.
const char* PasswordOf(const Arguments& arguments, std::string& storage) {
    const auto password = arguments.Value("--password");
    if (!password)
        return nullptr;
    storage = *password;
    return storage.c_str();
}

// A failure of reading inputs. A refused password for a file that opens without one (its user password is
// empty) is refused as qpdf and pdfinfo refuse it; the message says that the password is not needed.
// opensWithout tells whether input i opens without a password.
int FailReading(const std::string& what, int code, const std::vector<std::string>& names,
                const char* password, const std::function<bool(size_t i)>& opensWithout) {
    // Just a refused password that is not empty is worth the second look; other failures are
    // reported as they are.
    if (code != PDF_ERR_READ_PASSWORD || password == nullptr || *password == 0)
        return Fail(what, code);
    // The hint names the first input that opens without a password. In a merge that need not be
    // the input that what names.
    for (size_t i = 0; i < names.size(); ++i)
        if (opensWithout(i))
            return Fail(what, code, InputName(names[i]) + " opens without a password: leave out --password");
    return Fail(what, code);
}

// The same for inputs the library reads by path.
int FailReadingFiles(const std::string& what, int code, const std::vector<std::string>& names,
                     const std::vector<std::string>& paths, const char* password) {
    // The page count serves as the test of opening, with null for the password. The index comes
    // from names, so paths must hold the path of each name at the same place.
    return FailReading(what, code, names, password, [&](size_t i) {
        int pages = 0;
        return GetPDFFilePageCount(paths[i].c_str(), &pages, nullptr) == PDF_OK;
    });
}

// A PDF given by name ("-": the standard input), read whole; the exit status of a failure otherwise.
struct PdfBytes {
    std::string name;
    std::string bytes;
    const unsigned char* Data() const { return reinterpret_cast<const unsigned char*>(bytes.data()); }
    // The library takes the length as an int; the limit keeps a larger size from turning negative
    // in the cast.
    int Size() const { return static_cast<int>(std::min<size_t>(bytes.size(), INT_MAX)); }
    // Tries the bytes already in memory again without a password, which also works for the
    // standard input, where a second read would find nothing.
    int Failed(int code, const char* password) const {
        return FailReading(name, code, {name}, password, [this](size_t) {
            int pages = 0;
            return GetPDFStreamPageCount(Data(), Size(), &pages, nullptr) == PDF_OK;
        });
    }
};

// Returns 0 or the exit status of a failure that is already reported, so callers pass the status
// on without a message of their own.
int ReadPdf(const std::string& name, PdfBytes& pdf) {
    pdf.name = InputName(name);
    std::string reason;
    if (!ReadInput(name, pdf.bytes, reason))
        return Fail(pdf.name, PDF_ERR_FILE_OPEN, reason);
    // Caught here so that the message can say what is wrong instead of leaving an empty buffer to
    // the library.
    if (pdf.bytes.empty())
        return Fail(pdf.name, PDF_ERR_READ_DAMAGED, "the file is empty");
    return 0;
}

// The paths the library reads and writes for a command whose input or output is "-": the standard input
// is copied to a temporary file first, and the output written to one and then copied to the standard
// output.
class StreamFiles {
public:
    // The path to hand the library for an input; empty after a failure, with the exit status in status.
    std::string Input(const std::string& name, int& status) {
        // A named file goes to the library under its own path, without a copy.
        if (!IsStandardStream(name))
            return name;
        std::string bytes, reason;
        // Kept in a member because the library opens the path later. There is one place for it, so
        // one input of a command can be the standard input: a second would replace the file behind
        // the first path.
        input_ = std::make_unique<TemporaryFile>();
        if (!ReadInput(name, bytes, reason) || !input_->Fill(bytes)) {
            // An empty reason means that the reading gave none, so the temporary file is asked for
            // its own.
            status = Fail(InputName(name), PDF_ERR_FILE_OPEN, reason.empty() ? input_->Reason() : reason);
            return {};
        }
        return input_->Path();
    }
    // Gives an empty path when the temporary file could not be made. That is not reported here:
    // writing to the empty path has to fail first, and OutputFailed then finds the cause.
    std::string Output(const std::string& name) {
        if (!IsStandardStream(name))
            return name;
        output_ = std::make_unique<TemporaryFile>();
        return output_->Path();
    }
    // After the library wrote the output: copies it to the standard output when it goes there.
    int Deliver(const std::string& name) {
        // To be called after a successful write. For a named output output_ is null, the file is
        // in place already and there is nothing to copy.
        std::string reason;
        if (output_ && !CopyToStandardOutput(output_->Path(), reason))
            return Fail(OutputName(name), PDF_ERR_READ_WRITE, reason);
        return 0;
    }
    // The message of a failure to write the output.
    int OutputFailed(const std::string& name, int code) const {
        // Three cases: a temporary file that could not be made gives its own reason, one that was
        // made but not written leaves the code to speak for itself, and a named output is examined
        // by its path.
        if (output_ && output_->Path().empty())
            return Fail(OutputName(name), code, output_->Reason());
        return Fail(OutputName(name), code, output_ ? std::string() : OutputProblem(name));
    }

private:
    // Null for a side that is a named file. The temporary files last as long as this object, so it
    // has to outlive the library calls and Deliver.
    std::unique_ptr<TemporaryFile> input_, output_;
};

// Goes through the table and not the bits, so the words come in the order of the table and a flag
// without a row is passed over. Text and images together give "text, images".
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

// Filled by CollectInfo during the library call and printed afterwards. A vector of pairs instead
// of a map keeps the order in which the entries are listed.
struct InfoPrint {
    double version = 0;
    std::vector<std::pair<std::string, std::string>> entries;
};

void CollectInfo(void* userData, double version, const char* author, const char* title, const char* subject,
                 const char* keywords, const char* creator, const char* producer, const char* created,
                 const char* modified) {
    auto* info = static_cast<InfoPrint*>(userData);
    info->version = version;
    // Copies the texts into strings, so they can be printed after the call, when the pointers may
    // no longer hold. The order here is the order of the output.
    info->entries = {{"Title", title},       {"Author", author},    {"Subject", subject},
                     {"Keywords", keywords}, {"Creator", creator},  {"Producer", producer},
                     {"Created", created},   {"Modified", modified}};
}

// The extension of the pattern that chooses the render format; empty when it chooses none.
std::string RenderExtension(const std::string& pattern) {
    // The comparison is made in lower case, so "p%d.JPG" gives ".jpg". A pattern that is nothing
    // but an extension does not count.
    static const char* const kExtensions[] = {".png", ".jpg", ".jpeg", ".tif", ".tiff"};
    std::string lower = pattern;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (const char* extension : kExtensions) {
        const std::string ending = extension;
        if (lower.size() > ending.size() &&
            lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0)
            return ending;
    }
    return {};
}

// The input the library names in a merge failure: the first input that fails alone as the merge did.
std::string FailingInput(const std::vector<std::string>& names, const std::vector<const char*>& paths,
                         const char* password, int code) {
    // Opens each input alone with the password of the merge and compares the codes. When none
    // fails in the same way the result is empty, and the caller speaks of the merge as a whole.
    for (size_t i = 0; i < paths.size(); ++i) {
        int pages = 0;
        if (GetPDFFilePageCount(paths[i], &pages, password) == code)
            return InputName(names[i]);
    }
    return {};
}

} // namespace

// Reads the file whole and asks the library three times about the same bytes: page count, kinds of
// content, document information. The page count decides whether the file can be opened at all, so
// its failure alone ends the command; nothing is printed before it succeeds.
int InfoCommand(int argc, char** argv) {
    Arguments arguments(argc, argv, 2, {"--password"}, {});
    if (!arguments.Error().empty())
        return UsageError("info", arguments.Error());
    if (arguments.Positional().size() != 1)
        return UsageError("info", "give one PDF file (- for the standard input)");
    PdfBytes pdf;
    if (const int status = ReadPdf(arguments.Positional()[0], pdf))
        return status;
    // Declared in the function, not in an inner block, because password points into it until the
    // last library call.
    std::string storage;
    const char* password = PasswordOf(arguments, storage);
    int pages = 0;
    if (const int code = GetPDFStreamPageCount(pdf.Data(), pdf.Size(), &pages, password); code != PDF_OK)
        return pdf.Failed(code, password);
    int kinds = 0;
    const int kindCode = GetPdfType(pdf.bytes.data(), pdf.Size(), &kinds, password);
    InfoPrint info;
    GetPDFInfoFromPDFStream(&info, pdf.Data(), pdf.Size(), password, CollectInfo);
    std::printf("File:      %s\n", pdf.name.c_str());
    std::printf("Pages:     %d\n", pages);
    std::printf("Version:   %.1f\n", info.version);
    // A failure to tell the kinds costs just this line, not the whole report.
    std::printf("Contains:  %s\n", kindCode == PDF_OK ? KindsInWords(kinds).c_str() : "unknown");
    // Entries without a text are left out. The padding to ten characters and the space after it
    // put the values in the same column as those of the fixed labels above.
    for (const auto& [key, value] : info.entries)
        if (!value.empty())
            std::printf("%-10s %s\n", (key + ":").c_str(), value.c_str());
    return 0;
}

int RenderCommand(int argc, char** argv) {
    Arguments arguments(argc, argv, 2, {"-o", "--dpi", "--format", "--pages", "--password", "--quality"},
                        {"--grey", "-q"});
    // Both numbers are read before the test of Error(), so that one test can cover them along with
    // the parsing.
    const int dpi = arguments.Integer("--dpi", 150, 1, 65535);
    const int quality = arguments.Integer("--quality", 90, 1, 100);
    if (!arguments.Error().empty())
        return UsageError("render", arguments.Error());
    if (arguments.Positional().size() != 1 || !arguments.Value("-o"))
        return UsageError("render", "give one PDF file (- for the standard input) and -o PATTERN");
    std::string pattern = *arguments.Value("-o");
    // If pages 1 and 2 get the same name there is no placeholder, and each page would overwrite
    // the one before. This also catches "p%%d.png", which turns into "p%d.png" for every page.
    if (PathForPage(pattern, 1) == PathForPage(pattern, 2))
        return UsageError("render", "the output pattern needs a %d for the page number");
    const std::string format = arguments.Value("--format").value_or("");
    // The ending is added unless the pattern has exactly that one: with --format jpeg "p%d.jpg"
    // stays, while "p%d.png" becomes "p%d.png.jpg". So the extension decides the format in the
    // end, and the library is given the pattern alone.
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
    // Tested after --format has added its ending, so it stops just the patterns that came without
    // a format.
    if (RenderExtension(pattern).empty())
        return UsageError("render",
                          "the output pattern ends in .png, .jpg or .tif, or --format gives the format");
    std::string storage;
    const char* password = PasswordOf(arguments, storage);
    // The input is read after the command line is checked, so a usage error does not first wait
    // for the standard input.
    PdfBytes pdf;
    if (const int status = ReadPdf(arguments.Positional()[0], pdf))
        return status;
    int pages = 0;
    if (const int counted = GetPDFStreamPageCount(pdf.Data(), pdf.Size(), &pages, password);
        counted != PDF_OK)
        return pdf.Failed(counted, password);
    int first = 1, last = pages;
    if (const auto range = arguments.Value("--pages")) {
        if (!ParsePageRange(*range, first, last))
            return UsageError("render", "--pages is A-B, A or A-");
        // In a file of 10 pages "8-20" renders 8 to 10, and "8-", whose last is 0, does the same.
        // A first page beyond the end is an error instead, since nothing would be left to render.
        if (last == 0 || last > pages)
            last = pages;
        if (first > pages)
            return Fail(pdf.name + " page " + std::to_string(first), PDF_ERR_READ_PAGE_RANGE);
    }
    const std::string input = arguments.Positional()[0];
    // Goes through all the names before the first page is written: one of them could be the input
    // itself, which would then be overwritten.
    for (int page = first; page <= last; ++page)
        if (const std::string problem = OutputIsAnInput(PathForPage(pattern, page), {input});
            !problem.empty())
            return UsageError("render", problem);
    const bool grey = arguments.Flag("--grey");
    // Takes page numbers from 1, while the library counts from 0: 3 to 5 become index 2 and a
    // count of 3. The grey branch renders from alone and ignores to, which holds because grey runs
    // are one page long.
    auto render = [&](int from, int to) {
        if (grey)
            return WriteGreyPage(pdf.bytes, from - 1, dpi, pattern, quality, password, arguments.Flag("-q"));
        return ReadPdfPages(pdf.bytes.data(), static_cast<long long>(pdf.bytes.size()), from - 1,
                            to - from + 1, dpi, pattern.c_str(), password, quality);
    };
    ProgressBar progress(last - first + 1, arguments.Flag("-q"));
    // Each call of the library opens the document: the pages go in runs, the whole range in one unless
    // the progress line is shown, which then moves some twenty times. Grey pages go one by one.
    constexpr int kProgressSteps = 20;
    const int count = last - first + 1;
    // 200 pages with a progress line go in 20 runs of 10. For 15 pages the division gives 0, and
    // the maximum makes that 1, without which the loop below would not move on.
    const int run = grey ? 1 : progress.Shown() ? std::max(1, count / kProgressSteps) : count;
    for (int start = first; start <= last; start += run) {
        // The last run may be shorter: 50 pages in runs of 20 would end with 41 to 50.
        const int end = std::min(last, start + run - 1);
        // For a run of one page, page is already the one that failed. After a longer run the retry
        // sets code anew for each page: it stops at the failing one, and if all succeed alone,
        // code is PDF_OK and the command goes on.
        int code = render(start, end), page = start;
        // The page a run fails at: rendered again one by one up to the failure.
        if (code != PDF_OK && end > start)
            for (page = start; page <= end; ++page)
                if ((code = render(page, page)) != PDF_OK)
                    break;
        // A failure to write is blamed on the output file of the page, any other on the page of
        // the input.
        if (code == PDF_ERR_READ_WRITE) {
            const std::string output = PathForPage(pattern, page);
            return Fail(output, code, OutputProblem(output));
        }
        if (code != PDF_OK)
            return Fail(pdf.name + " page " + std::to_string(page), code);
        // Counts from the first page of the range, not of the document, to match the total given
        // to the constructor.
        progress.Advance(end - first + 1);
    }
    return 0;
}

// The value options of a command that writes a PDF it may protect.
std::set<std::string> WithProtection(std::set<std::string> options) {
    // options is a copy, so the caller's list can be a temporary and the result a set of its own.
    options.insert(std::begin(kProtectionOptions), std::end(kProtectionOptions));
    return options;
}

// Checks everything that can be checked without the library, then lets it merge by path. With both
// streams and encryption the data passes three temporary files: the copied input, the plain merge
// and the encrypted output, which Deliver copies to the standard output.
int MergeCommand(int argc, char** argv) {
    Arguments arguments(argc, argv, 2, WithProtection({"-o", "--password"}), {});
    Protection protection;
    // The protection options are examined after a sound parsing; otherwise the parsing error below
    // is the one to report.
    if (arguments.Error().empty())
        if (const std::string problem = ReadProtection(arguments, protection); !problem.empty())
            return UsageError("merge", problem);
    if (!arguments.Error().empty())
        return UsageError("merge", arguments.Error());
    const std::vector<std::string>& names = arguments.Positional();
    if (names.empty() || !arguments.Value("-o"))
        return UsageError("merge", "give the PDF files to merge and -o OUTPUT");
    const std::string output = *arguments.Value("-o");
    // Comes before anything is read or written, as an output that is also an input would destroy
    // it.
    if (const std::string problem = InputsAndOutputProblem(names, output); !problem.empty())
        return UsageError("merge", problem);
    // Tries all inputs before the standard input is copied, so a mistyped name shows at once and
    // with the system's reason.
    for (const std::string& name : names)
        if (const std::string reason = UnreadableReason(name); !reason.empty())
            return Fail(name, PDF_ERR_FILE_OPEN, reason);
    StreamFiles files;
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        int status = 0;
        paths.push_back(files.Input(name, status));
        // The message is already out. A path alone cannot tell this, so the status is what counts.
        if (status != 0)
            return status;
    }
    // A second loop, because paths must be complete before pointers are taken: a push_back that
    // moves the strings would leave earlier c_str() pointers dangling.
    std::vector<const char*> inputs;
    for (const std::string& path : paths)
        inputs.push_back(path.c_str());
    std::string storage;
    const char* password = PasswordOf(arguments, storage);
    // One password serves all inputs; without --password every place holds null.
    std::vector<const char*> passwords(inputs.size(), password);
    const std::string target = files.Output(output);
    // The path is the target itself or, with encryption, the plain temporary file of
    // WriteProtected, so the function must write to path and not to target.
    const int code = WriteProtected(protection, target, [&](const std::string& path) {
        return MergePdfFiles(path.c_str(), inputs.data(), passwords.data(), static_cast<int>(inputs.size()));
    });
    // Handled first, because a failure to write is no fault of the inputs and searching them for
    // one would be wasted.
    if (code == PDF_ERR_READ_WRITE)
        return files.OutputFailed(output, code);
    if (code != PDF_OK) {
        // The merge gives one code for all inputs, so the culprit is looked for afterwards.
        // Without one the message names the output being merged into.
        const std::string input = FailingInput(names, inputs, password, code);
        return FailReadingFiles(input.empty() ? "merging into " + OutputName(output) : input, code, names,
                                paths, password);
    }
    return files.Deliver(output);
}

// Works like the merge with a single input: options and paths are checked first, then the pages
// are written through WriteProtected and delivered. Unlike render it does not count the pages
// beforehand, so the range goes to the library without being fitted to the document.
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
    if (const std::string problem = InputsAndOutputProblem({input}, output); !problem.empty())
        return UsageError("split", problem);
    if (const std::string reason = UnreadableReason(input); !reason.empty())
        return Fail(input, PDF_ERR_FILE_OPEN, reason);
    StreamFiles files;
    int status = 0;
    const std::string source = files.Input(input, status);
    if (status != 0)
        return status;
    const std::string target = files.Output(output);
    // Points into storage, which is declared above and outlives the call that uses it.
    const char* password = PasswordOf(arguments, storage);
    // The library counts from 0: "3-5" goes as 2 and 4. In "3-" last is 0, so it goes as 2 and -1,
    // up to the end.
    const int code = WriteProtected(protection, target, [&](const std::string& path) {
        return SplitPdfFile(source.c_str(), password, first - 1, path.c_str(), last - 1);
    });
    if (code == PDF_ERR_READ_WRITE)
        return files.OutputFailed(output, code);
    return code == PDF_OK ? files.Deliver(output)
                          : FailReadingFiles(InputName(input), code, {input}, {source}, password);
}

// Reads the file whole and prints each text the library passes to the callback on a line of its
// own.
int AnnotsCommand(int argc, char** argv) {
    Arguments arguments(argc, argv, 2, {"--page", "--password"}, {});
    // The default 0 lies outside the permitted 1 to INT_MAX, so it can stand for "not given". It
    // becomes -1 for the library, every page, while page 3 becomes index 2.
    const int page = arguments.Integer("--page", 0, 1, INT_MAX);
    if (!arguments.Error().empty())
        return UsageError("annots", arguments.Error());
    if (arguments.Positional().size() != 1)
        return UsageError("annots", "give one PDF file (- for the standard input)");
    PdfBytes pdf;
    if (const int status = ReadPdf(arguments.Positional()[0], pdf))
        return status;
    std::string storage;
    // Captures nothing, which lets it turn into a plain function pointer for the library.
    auto print = [](void*, const char* json) { std::printf("%s\n", json); };
    const char* password = PasswordOf(arguments, storage);
    const int code = ReadPdfAnnot(pdf.bytes.data(), static_cast<long long>(pdf.bytes.size()),
                                  page > 0 ? page - 1 : -1, password, print, nullptr);
    return code == PDF_OK ? 0 : pdf.Failed(code, password);
}

} // namespace kpdf
