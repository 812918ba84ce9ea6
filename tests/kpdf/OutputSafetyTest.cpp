// kpdf never destroys what it was given: an output that is one of the inputs is refused before anything is
// opened, a failed run leaves an existing output as it was, and devices and FIFOs stay what they are.
#include "FifoReader.h"
#include "PdfCheck.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using kpdftest::Quote;
using kpdftest::TempFolder;

namespace {

const char kForeignPdf[] = "/usr/share/doc/fonts-texgyre/qhv-info.pdf";

// A folder with the inputs the commands take: a grey image, a PDF of several pages and a file that is
// no image at all.
class Inputs {
public:
    Inputs() {
        std::string pgm = "P5\n64 64\n255\n";
        for (int i = 0; i < 64 * 64; ++i)
            pgm += static_cast<char>((i * 7919) % 251); // a pattern that does not shrink to nothing
        kpdftest::WriteFile(folder_.Path("grey.pgm"), pgm);
        kpdftest::WriteFile(folder_.Path("in.pdf"), kpdftest::ReadFile(kForeignPdf));
        kpdftest::WriteFile(folder_.Path("bad.png"), "not an image");
    }
    const TempFolder& Folder() const { return folder_; }

    // Runs "kpdf ARGUMENTS" in the folder behind a shell prefix; the exit status.
    int Kpdf(const std::string& arguments, const std::string& prefix = "") const {
        // The prefix runs in the same shell as the tool, after the change of folder, so a trap or
        // limit set there is inherited by the tool.
        last_ = kpdftest::Run("cd " + Quote(folder_.Root()) + " && " + prefix + Quote(KPDF_TOOL) + " " +
                              arguments);
        return last_.exitCode;
    }
    const std::string& Said() const { return last_.output; }

private:
    TempFolder folder_;
    mutable kpdftest::CommandResult last_;
};

// Writes to a file beyond a few hundred bytes fail in the command, as on a full disk.
const char kFullDisk[] = "trap '' XFSZ; ulimit -f 1; ";

// Every entry of the folder with its type, mode and what a file holds or a link names.
std::string Snapshot(const TempFolder& folder) {
    std::string text;
    for (const std::string& name : folder.Names()) {
        // lstat describes the entry itself, so a link that was replaced by a plain file shows up
        // as a changed mode.
        struct stat info {};
        ::lstat(folder.Path(name).c_str(), &info);
        text += name + " " + std::to_string(info.st_mode) + " ";
        // Only regular files are read; opening a FIFO here could wait for a writer that never
        // comes.
        if (S_ISREG(info.st_mode))
            text += kpdftest::ReadFile(folder.Path(name));
        text += "\n";
    }
    return text;
}

struct Command {
    const char* arguments;
    const char* output; // what the command writes
};

} // namespace

TEST(KpdfOutputs, AnOutputThatIsAnInputIsAUsageError) {
    // The output is the input under the same name, by a detour through a folder, as a hard link
    // and as a symbolic link, so comparing the names as text would not be enough. In the merge
    // case the clash is with the second input, and in the render cases it appears only once %d is
    // filled in.
    const Command runs[] = {
        {"images grey.pgm -o grey.pgm", "grey.pgm"},
        {"images grey.pgm -o sub/../grey.pgm", "grey.pgm"},
        {"images grey.pgm -o hard.pgm", "hard.pgm"},
        {"images grey.pgm -o link.pgm --memory", "link.pgm"},
        {"merge in.pdf grey.pgm -o hard.pgm", "hard.pgm"},
        {"split in.pdf --pages 1 -o ./in.pdf", "in.pdf"},
        {"render page-2.png -o page-%d.png --pages 1-3 --dpi 20", "page-2.png"},
        {"render page-2.png -o page-%d --format png --pages 2 --grey --dpi 20", "page-2.png"},
    };
    for (const Command& run : runs) {
        SCOPED_TRACE(run.arguments);
        Inputs inputs;
        const TempFolder& folder = inputs.Folder();
        // The folder has to exist, or the system could not resolve sub/../grey.pgm to the input.
        ASSERT_EQ(::mkdir(folder.Path("sub").c_str(), 0700), 0);
        ASSERT_EQ(::link(folder.Path("grey.pgm").c_str(), folder.Path("hard.pgm").c_str()), 0);
        ASSERT_EQ(::symlink("grey.pgm", folder.Path("link.pgm").c_str()), 0);
        // A PDF under an image's name, so that the pattern page-%d.png leads back to the input at
        // page 2. With pages 1-3, a check made only on reaching page 2 would already have left
        // page-1.png, which the snapshot would show.
        kpdftest::WriteFile(folder.Path("page-2.png"), kpdftest::ReadFile(kForeignPdf));
        const std::string before = Snapshot(folder);
        EXPECT_EQ(inputs.Kpdf(run.arguments), 2);
        EXPECT_NE(inputs.Said().find(std::string("the output ")), std::string::npos) << inputs.Said();
        EXPECT_EQ(Snapshot(folder), before);
    }
}

TEST(KpdfOutputs, AFailedRunLeavesAnExistingOutputAsItWas) {
    // Some runs fail on a bad input, which may come after a good one so that work has already
    // begun, and others fail while writing. Each output type and both ways of making images into a
    // PDF are covered.
    const struct {
        const char* arguments;
        // With the size signal ignored, a write past the limit returns an error to the tool
        // instead of killing it, so its own handling of the failure is what gets tested.
        const char* prefix;
        const char* output;
    } runs[] = {
        {"images bad.png -o out.pdf", "", "out.pdf"},
        {"images grey.pgm bad.png -o out.pdf", "", "out.pdf"},
        {"images grey.pgm bad.png -o out.pdf --memory", "", "out.pdf"},
        {"images grey.pgm -o out.pdf", kFullDisk, "out.pdf"},
        {"images grey.pgm -o out.pdf --memory", kFullDisk, "out.pdf"},
        {"merge in.pdf bad.png -o out.pdf", "", "out.pdf"},
        {"merge in.pdf -o out.pdf", kFullDisk, "out.pdf"},
        {"split in.pdf --pages 2-3 -o out.pdf", kFullDisk, "out.pdf"},
        {"render in.pdf -o out-%d.png --pages 1 --dpi 30", kFullDisk, "out-1.png"},
        {"render in.pdf -o out-%d.png --pages 1 --dpi 30 --grey", kFullDisk, "out-1.png"},
        {"render in.pdf -o out-%d.jpg --pages 1 --dpi 30 --grey", kFullDisk, "out-1.jpg"},
        {"render in.pdf -o out-%d.tif --pages 1 --dpi 30 --grey", kFullDisk, "out-1.tif"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.prefix) + run.arguments);
        Inputs inputs;
        const TempFolder& folder = inputs.Folder();
        // Together with the mode 0604 set next, which a newly created file would hardly get, this
        // shows whether the file was replaced or altered.
        kpdftest::WriteFile(folder.Path(run.output), "the user's own file");
        ::chmod(folder.Path(run.output).c_str(), 0604);
        const std::string before = Snapshot(folder);
        EXPECT_EQ(inputs.Kpdf(run.arguments, run.prefix), 1) << inputs.Said();
        // The snapshot lists every name in the folder, so a temporary file left behind fails the
        // test as well.
        EXPECT_EQ(Snapshot(folder), before);
    }
}

TEST(KpdfOutputs, TheFilesKpdfWritesItselfReplaceTheirTargets) {
    const struct {
        const char* arguments;
        const char* output;
        const char* type; // as file(1) names it
    } runs[] = {
        {"images grey.pgm -o out.pdf --memory -q", "out.pdf", "PDF document"},
        {"render in.pdf -o out-%d.png --pages 1 --dpi 20 --grey -q", "out-1.png", "PNG image"},
        {"render in.pdf -o out-%d.jpg --pages 1 --dpi 20 --grey -q", "out-1.jpg", "JPEG image"},
        {"render in.pdf -o out-%d.tif --pages 1 --dpi 20 --grey -q", "out-1.tif", "TIFF image"},
    };
    for (const auto& run : runs)
        for (const bool throughALink : {false, true}) {
            SCOPED_TRACE(std::string(run.arguments) + (throughALink ? " through a link" : ""));
            Inputs inputs;
            const TempFolder& folder = inputs.Folder();
            // Through a link, the old file is "kept" and the output name only points to it;
            // otherwise the output is the old file itself.
            const std::string kept = folder.Path(throughALink ? "kept" : run.output);
            kpdftest::WriteFile(kept, "the user's own file");
            ::chmod(kept.c_str(), 0604);
            if (throughALink) {
                ASSERT_EQ(::symlink("kept", folder.Path(run.output).c_str()), 0);
            }
            ASSERT_EQ(inputs.Kpdf(run.arguments), 0) << inputs.Said();
            struct stat info {};
            // lstat looks at the output name without following it: a link must still be a link
            // after the run, and not have been replaced by the new file.
            ASSERT_EQ(::lstat(folder.Path(run.output).c_str(), &info), 0);
            EXPECT_EQ(S_ISLNK(info.st_mode), throughALink);
            ASSERT_EQ(::stat(kept.c_str(), &info), 0);
            // The new contents take over the mode of the file they replace.
            EXPECT_EQ(info.st_mode & 07777, 0604u);
            const std::string type = kpdftest::Run("file -b " + Quote(kept)).output;
            EXPECT_EQ(type.find(run.type), 0u) << type;
            // The constructor makes three files. The output adds one, or two when it is a link and
            // its target, so 4 or 5 names are expected.
            EXPECT_EQ(folder.Names().size(), 3u + (throughALink ? 2 : 1)) << "no temporary file is left";
        }
}

TEST(KpdfOutputs, DevicesAndFifosAreWrittenInPlaceAndStay) {
    const Command runs[] = {
        {"images grey.pgm -o out -q", "out"},
        {"images grey.pgm -o out --memory -q", "out"},
        {"merge in.pdf -o out", "out"},
        {"split in.pdf --pages 2 -o out", "out"},
        {"render in.pdf -o out-%d.png --pages 1 --dpi 20 --grey -q", "out-1.png"},
    };
    for (const Command& run : runs) {
        SCOPED_TRACE(run.arguments);
        // The FIFO part checks the received bytes as a PDF, so the render case, which writes a
        // PNG, is run only against the device below.
        if (std::string(run.output) == "out") {
            Inputs inputs;
            // The reader is set up before kpdf starts, because opening a FIFO for writing normally
            // waits until someone reads from it.
            kpdftest::FifoReader fifo(inputs.Folder().Path(run.output));
            ASSERT_TRUE(fifo.Ready());
            EXPECT_EQ(inputs.Kpdf(run.arguments), 0) << inputs.Said();
            EXPECT_EQ(kpdftest::CheckPdfBytes(fifo.Finish()), "");
            struct stat info {};
            ASSERT_EQ(::lstat(inputs.Folder().Path(run.output).c_str(), &info), 0);
            EXPECT_TRUE(S_ISFIFO(info.st_mode));
        }
        // A new folder, since the output name in the one above is already taken by the FIFO.
        Inputs inputs;
        if (!kpdftest::MakeFullDevice(inputs.Folder().Path(run.output)))
            continue; // no device like /dev/full can be made here
        // Writes to a full device fail, so the tool must report the failure with status 1.
        EXPECT_EQ(inputs.Kpdf(run.arguments), 1) << inputs.Said();
        struct stat info {};
        ASSERT_EQ(::lstat(inputs.Folder().Path(run.output).c_str(), &info), 0);
        // Still a character device: the tool neither put a regular file in its place nor removed
        // it after the failure.
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    }
}
