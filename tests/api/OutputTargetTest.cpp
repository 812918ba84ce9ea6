// Every export that writes a file, on every kind of target: a complete output takes the target's place,
// anything less leaves the target as it was, and a device or FIFO is written in place and never removed.
#include "WriterHarness.h"

#include "FifoReader.h"
#include "PdfCheck.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using kpdftest::TempFolder;

namespace {

// The input of every output below except the writer's own document. It has to be installed on the
// machine, since nothing here makes it.
const char kForeignPdf[] = "/usr/share/doc/fonts-texgyre/qhv-info.pdf";
const char kHostsBytes[] = "the host's own file";

// A file writer's document of forty blank pages (some kilobytes); finished or not.
int WriteDocument(const std::string& path, bool finish) {
    // Without finish the caller gets the code that the init call stored here, because nothing
    // later assigns it.
    int result = -1;
    PdfWriter* writer = PDFInitForFileFromJsonString("{}", path.c_str(), nullptr, &result);
    if (!writer)
        return result;
    // Forty pages make the document far larger than the 256 bytes that FullDisk allows, so that a
    // write under it has to fail. The codes of the single pages are not looked at.
    for (int i = 0; i < 40; ++i)
        EndWritePdfPage(writer, AddPdfPage(writer, 200, 300));
    if (finish)
        result = EndPdfFile(writer);
    // Released in both cases. Without an EndPdfFile before it, this call is what ends the
    // unfinished document, and the target must come out of it unchanged.
    ReleasePdf(writer);
    return result;
}

int WriteAssembledDocument(const std::string& path) {
    PdfReaderDocument* document = PDFCore_Init();
    PDFCore_CreateDocument(document, "{}");
    PDFCore_MergePdfPages(document, kForeignPdf, nullptr, 0);
    // Only the code of the write is returned; it is kept in a variable because the document has to
    // be destroyed first.
    const int result = PDFCore_WriteDocument(document, path.c_str(), 0);
    PDFCore_Destroy(document);
    return result;
}

int MergeTwice(const std::string& path) {
    const char* inputs[] = {kForeignPdf, kForeignPdf};
    return MergePdfFiles(path.c_str(), inputs, nullptr, 2);
}

// One export writing one file into a folder.
struct FileOutput {
    const char* name;
    // Must be the very name that write produces, as the tests use it to prepare the target
    // beforehand and to find the output afterwards.
    const char* file; // what it writes in the folder
    // Returns the export's own code, so each test can decide whether success or failure is
    // expected.
    std::function<int(const std::string& folder)> write;
};

const std::vector<FileOutput>& Outputs() {
    static const std::vector<FileOutput> outputs = {
        {"writer", "out.pdf",
         [](const std::string& folder) { return WriteDocument(folder + "/out.pdf", true); }},
        {"merge", "out.pdf", [](const std::string& folder) { return MergeTwice(folder + "/out.pdf"); }},
        {"split", "out.pdf",
         [](const std::string& folder) {
             return SplitPdfFile(kForeignPdf, nullptr, 0, (folder + "/out.pdf").c_str(), 1);
         }},
        {"assembled document", "out.pdf",
         [](const std::string& folder) { return WriteAssembledDocument(folder + "/out.pdf"); }},
        {"PNG page", "page-1.png",
         [](const std::string& folder) {
             // The %d of the pattern becomes 1 for this page, hence page-1.png as the file name of
             // the entry.
             return ReadPdfPages(kForeignPdf, 0, 0, 1, 20, (folder + "/page-%d.png").c_str(), nullptr, 90);
         }},
        {"TIFF page", "page-1.tif",
         [](const std::string& folder) {
             // Differs from the PNG entry only in the ending of the pattern, which is what selects
             // the image format.
             return ReadPdfPages(kForeignPdf, 0, 0, 1, 20, (folder + "/page-%d.tif").c_str(), nullptr, 90);
         }},
    };
    return outputs;
}

// What is wrong with the bytes of an output; empty when nothing is.
std::string Problems(const FileOutput& output, const std::string& bytes) {
    const std::string file = output.file;
    if (file.size() > 4 && file.compare(file.size() - 4, 4, ".pdf") == 0)
        return kpdftest::CheckPdfBytes(bytes);
    // The last letter tells the two image kinds apart: "page-1.png" ends in g, "page-1.tif" does
    // not. The TIFF mark contains a zero byte, so its length of 4 is given; without it the string
    // would stop after "II*".
    const std::string magic = file.back() == 'g' ? std::string("\x89PNG\r\n\x1a\n") : std::string("II*\0", 4);
    // The size limit keeps a file that holds little more than its signature from passing.
    return bytes.size() > 100 && bytes.compare(0, magic.size(), magic) == 0 ? "" : "not an image file";
}

// Every entry of the folder: name, type and mode, and what a file holds or a link names.
std::string Snapshot(const TempFolder& folder) {
    std::string text;
    for (const std::string& name : folder.Names()) {
        // Described with lstat, so a link appears as a link and not as the file it names. A link
        // swapped for a regular file therefore changes the text.
        const std::string path = folder.Path(name);
        struct stat info {};
        ::lstat(path.c_str(), &info);
        char mode[16];
        // The whole st_mode in octal, type bits included: a regular file with mode 0644 gives
        // "100644".
        std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(info.st_mode));
        text += name + " " + mode + " ";
        // Links give the name they hold and regular files their bytes. Anything else, such as a
        // folder, adds only its name and mode.
        if (S_ISLNK(info.st_mode))
            text += std::filesystem::read_symlink(path).string();
        else if (S_ISREG(info.st_mode))
            text += kpdftest::ReadFile(path);
        text += "\n";
    }
    return text;
}

unsigned ModeOf(const std::string& path) {
    struct stat info {};
    // stat follows links, so for a link this is the mode of the file behind it. A missing file
    // gives 0, which matches none of the modes the tests expect.
    return ::stat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 07777) : 0;
}

bool IsLink(const std::string& path, const std::string& to) {
    std::error_code error;
    // Compares the text stored in the link, not the file it leads to, so the link must still hold
    // the same relative name.
    return std::filesystem::is_symlink(path, error) && std::filesystem::read_symlink(path, error) == to;
}

enum class Target { New, Existing, Link, LinkToNothing };

struct TargetCase {
    const char* name;
    Target kind;
};

const TargetCase kTargets[] = {{"a new file", Target::New},
                               {"an existing file", Target::Existing},
                               {"a link to an existing file", Target::Link},
                               {"a link to a file yet to be made", Target::LinkToNothing}};

// The host's file keeps an unusual mode, new files get theirs from an unusual umask.
constexpr unsigned kHostsMode = 0604;
// Turns the usual 0666 of a new file into 0640. The host's 0604 cannot come out of this mask,
// which takes away the right of others to read, so finding 0604 afterwards proves that the mode
// was carried over.
constexpr mode_t kUmask = 027;

void Prepare(const TempFolder& folder, const std::string& file, Target kind) {
    // For an existing target the host's file is the target itself; for a link it stands beside it
    // as "kept".
    const std::string kept = folder.Path(kind == Target::Existing ? file : "kept");
    if (kind == Target::Existing || kind == Target::Link) {
        // The chmod after the write sets the mode outright, whereas a mode given at creation would
        // be cut down by the umask.
        kpdftest::WriteFile(kept, kHostsBytes);
        ::chmod(kept.c_str(), kHostsMode);
    }
    if (kind == Target::Link || kind == Target::LinkToNothing) {
        // The link names are relative and so resolve inside the folder. "made" is not created
        // here: the link leads nowhere until an export writes through it.
        ASSERT_EQ(::symlink(kind == Target::Link ? "kept" : "made", folder.Path(file).c_str()), 0);
    }
}

// Sets the umask of the whole process while it lives and puts the former one back, also when an
// ASSERT leaves the test early.
class UmaskOf {
public:
    explicit UmaskOf(mode_t mask) : previous_(::umask(mask)) {}
    ~UmaskOf() { ::umask(previous_); }

private:
    mode_t previous_;
};

// While it lives, a write that would make a file larger than a few hundred bytes fails, as on a full disk.
class FullDisk {
public:
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Once it is
    // ignored the write fails with an error instead, so this has to happen before the limit is
    // lowered.
    FullDisk() : previousSignal_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // Starts from the current limits so that the hard limit stays as it is. Only the soft one
        // is lowered, and a process may raise that again up to the hard limit without privileges.
        rlimit limit = previous_;
        limit.rlim_cur = 256;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The reverse order of the constructor: the limit goes back up first, so no write can meet the
    // low limit with the default signal action in force.
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }

private:
    rlimit previous_{};
    void (*previousSignal_)(int);
};

} // namespace

TEST(OutputTargets, ACompleteOutputTakesThePlaceOfItsTarget) {
    UmaskOf mask(kUmask);
    for (const FileOutput& output : Outputs())
        for (const TargetCase& target : kTargets) {
            SCOPED_TRACE(std::string(output.name) + " on " + target.name);
            // A fresh folder for each pair, so the list of names below shows exactly what this one
            // export left behind.
            TempFolder folder;
            Prepare(folder, output.file, target.kind);
            ASSERT_EQ(output.write(folder.Root()), PDF_OK);
            const std::string path = folder.Path(output.file);
            EXPECT_EQ(Problems(output, kpdftest::ReadFile(path)), "");
            switch (target.kind) {
            case Target::New:
                // 0666 without the bits of 027 is 0640, the mode that an ordinary newly created
                // file would get.
                EXPECT_EQ(ModeOf(path), 0666u & ~kUmask);
                // The output is the only entry, so no temporary file was left beside it.
                EXPECT_EQ(folder.Names(), std::vector<std::string>{output.file});
                break;
            case Target::Existing:
                EXPECT_EQ(ModeOf(path), kHostsMode);
                EXPECT_EQ(folder.Names(), std::vector<std::string>{output.file});
                break;
            case Target::Link:
                // The link itself stays; the new content and the kept mode belong to the file it
                // names.
                EXPECT_TRUE(IsLink(path, "kept"));
                EXPECT_EQ(ModeOf(folder.Path("kept")), kHostsMode);
                EXPECT_EQ(folder.Names(), (std::vector<std::string>{"kept", output.file}));
                break;
            case Target::LinkToNothing:
                // Writing through the dangling link creates the file it names, with the mode of a
                // new file, and leaves the link alone.
                EXPECT_TRUE(IsLink(path, "made"));
                EXPECT_EQ(ModeOf(folder.Path("made")), 0666u & ~kUmask);
                EXPECT_EQ(folder.Names(), (std::vector<std::string>{"made", output.file}));
                break;
            }
        }
}

TEST(OutputTargets, AFailedWriteLeavesTheTargetAsItWas) {
    for (const FileOutput& output : Outputs())
        for (const TargetCase& target : kTargets) {
            SCOPED_TRACE(std::string(output.name) + " on " + target.name);
            TempFolder folder;
            Prepare(folder, output.file, target.kind);
            const std::string before = Snapshot(folder);
            int result = PDF_OK;
            {
                FullDisk full;
                result = output.write(folder.Root());
            }
            EXPECT_NE(result, PDF_OK);
            // For a new target the snapshot before is empty, so a partial or temporary file would
            // show. For the dangling link, "made" must not have appeared.
            EXPECT_EQ(Snapshot(folder), before);
        }
}

TEST(OutputTargets, AnUnfinishedDocumentLeavesTheTargetAsItWas) {
    for (const TargetCase& target : kTargets) {
        SCOPED_TRACE(target.name);
        TempFolder folder;
        Prepare(folder, "out.pdf", target.kind);
        const std::string before = Snapshot(folder);
        // PDF_OK is the code of the init call here; the document is released without being ended.
        EXPECT_EQ(WriteDocument(folder.Path("out.pdf"), false), PDF_OK);
        EXPECT_EQ(Snapshot(folder), before);
    }
}

TEST(OutputTargets, AFifoIsWrittenInPlaceAndStays) {
    for (const FileOutput& output : Outputs()) {
        SCOPED_TRACE(output.name);
        TempFolder folder;
        const std::string path = folder.Path(output.file);
        // Opening a FIFO for writing waits until somebody reads it, so the reader has to be in
        // place before the export runs.
        kpdftest::FifoReader fifo(path);
        ASSERT_TRUE(fifo.Ready());
        const int result = output.write(folder.Root());
        const std::string bytes = fifo.Finish();
        // A TIFF file is written with seeks, which a FIFO cannot take.
        if (std::string(output.file).find(".tif") != std::string::npos)
            EXPECT_EQ(result, PDF_ERR_READ_WRITE);
        else
            EXPECT_EQ(Problems(output, bytes), "");
        // lstat shows what now stands at the path; a regular file moved over the FIFO would be
        // found here.
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
    }
}

TEST(OutputTargets, AFullDeviceFailsAndStays) {
    for (const FileOutput& output : Outputs()) {
        SCOPED_TRACE(output.name);
        TempFolder folder;
        const std::string path = folder.Path(output.file);
        // Making a device node takes privileges that a test run often lacks, in which case the
        // whole test is skipped.
        if (!kpdftest::MakeFullDevice(path))
            GTEST_SKIP() << "no device like /dev/full can be made here";
        EXPECT_NE(output.write(folder.Root()), PDF_OK);
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0);
        // Still a character device: the failed write neither removed it nor put a regular file in
        // its place.
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    }
}

TEST(OutputTargets, AFolderIsNoTarget) {
    for (const FileOutput& output : Outputs()) {
        SCOPED_TRACE(output.name);
        TempFolder folder;
        ASSERT_EQ(::mkdir(folder.Path(output.file).c_str(), 0700), 0);
        const std::string before = Snapshot(folder);
        EXPECT_NE(output.write(folder.Root()), PDF_OK);
        // The folder adds only its name and mode to the snapshot, so this shows that it still
        // stands and that nothing new lies beside it.
        EXPECT_EQ(Snapshot(folder), before);
    }
}

TEST(OutputTargets, AFailureAfterTheEndRemovesOnlyTheFileTheWriterPutThere) {
    // Ending twice marks the writer failed after its document was already in place.
    for (const bool hostReplacedIt : {false, true}) {
        SCOPED_TRACE(hostReplacedIt ? "the host replaced the output" : "the output as written");
        TempFolder folder;
        const std::string path = folder.Path("out.pdf");
        int result = -1;
        PdfWriter* writer = PDFInitForFileFromJsonString("{}", path.c_str(), nullptr, &result);
        ASSERT_NE(writer, nullptr);
        EndWritePdfPage(writer, AddPdfPage(writer, 10, 10));
        EXPECT_EQ(EndPdfFile(writer), PDF_OK);
        if (hostReplacedIt) {
            kpdftest::WriteFile(folder.Path("other"), kHostsBytes);
            // The rename puts a different file under the same path, so the path alone no longer
            // tells whether the writer's output is there.
            ASSERT_EQ(std::rename(folder.Path("other").c_str(), path.c_str()), 0);
        }
        EXPECT_EQ(EndPdfFile(writer), PDF_ERR_INVALID_ARGUMENT);
        ReleasePdf(writer);
        // The writer's own file is gone, which leaves the folder empty, while the host's
        // replacement stays with its bytes. The expected 100644 is a regular file made under a
        // umask of 022.
        EXPECT_EQ(Snapshot(folder),
                  hostReplacedIt ? "out.pdf 100644 " + std::string(kHostsBytes) + "\n" : "");
    }
}

TEST(OutputTargets, AFifoStaysAfterAFailedDocument) {
    TempFolder folder;
    const std::string path = folder.Path("out.pdf");
    kpdftest::FifoReader fifo(path);
    ASSERT_TRUE(fifo.Ready());
    int result = -1;
    PdfWriter* writer = PDFInitForFileFromJsonString("{}", path.c_str(), nullptr, &result);
    ASSERT_NE(writer, nullptr);
    EndWritePdfPage(writer, AddPdfPage(writer, 10, 10));
    EXPECT_EQ(EndPdfFile(writer), PDF_OK);
    EXPECT_EQ(EndPdfFile(writer), PDF_ERR_INVALID_ARGUMENT);
    ReleasePdf(writer);
    // The first EndPdfFile had already sent the complete document, so the reader holds a valid
    // file although the writer failed afterwards.
    EXPECT_EQ(kpdftest::CheckPdfBytes(fifo.Finish()), "");
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(OutputTargets, AReplacedFileKeepsItsOwner) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another owner";
    TempFolder folder;
    const std::string path = folder.Path("out.pdf");
    kpdftest::WriteFile(path, kHostsBytes);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    // Running as root, a newly made file would belong to root. Finding the former owner and group
    // below shows that they were passed on to the replacement.
    ASSERT_EQ(WriteDocument(path, true), PDF_OK);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(kpdftest::CheckPdf(path), "");
}
