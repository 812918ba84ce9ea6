/*
 * Turns a table of encryption cases into small PDF files and drives command line readers against
 * them through the shell. For each test and case, SetUp encrypts a document into path_, the test
 * body runs the tools on that file, and TearDown deletes it. The tests loop over Passwords(), put
 * the quoted password into a command, and judge RunCommand's result by exit code, by printed text
 * or by the centre pixel of a rendered image.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "MinimalEncryptedPdf.h"

// Independent readers (qpdf, poppler, MuPDF) open files encrypted by the helper with either password,
// reject a wrong one, and see the plain title and page. A reader missing from PATH skips its checks.

namespace kestrel {
namespace {

struct CommandResult {
    // Stays -1 when the command could not be started or was ended by a signal, so it never equals
    // a real exit code.
    int exitCode = -1;
    std::string output;
};

// Runs the command in a shell and gathers standard error with standard output, so a failed
// expectation can print the tool's own message.
CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buffer;
    size_t got;
    // Reading to the end before pclose keeps the child from blocking on a full pipe.
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.output.append(buffer.data(), got);
    }
    const int status = pclose(pipe);
    // pclose returns a wait status, not an exit code, so it has to be decoded first.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool IsAscii(const std::string& text) {
    // The cast matters where char is signed: byte 0xC3 would otherwise be negative and pass as
    // below 0x80.
    return std::all_of(text.begin(), text.end(), [](char byte) { return static_cast<uint8_t>(byte) < 0x80; });
}

bool OnPath(const std::string& tool) {
    // "command -v" is a shell builtin that exits with 0 when the name can be resolved, so the tool
    // itself is not started.
    return RunCommand("command -v " + tool).exitCode == 0;
}

// A file that cannot be opened gives an empty string, which CentrePixel reports as "no image".
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The colour of the centre pixel of a binary PPM, as "R G B".
std::string CentrePixel(const std::string& ppm) {
    std::istringstream header(ppm);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    header >> magic >> width >> height >> maximum;
    // One whitespace byte separates the maximum from the pixel data, hence the added 1.
    const size_t start = static_cast<size_t>(header.tellg()) + 1;
    // Rows are stored top down with three bytes for a pixel. In a 50 by 50 image the centre is
    // pixel 25 * 50 + 25 = 1275, so 3825 bytes after start.
    const size_t offset = start + 3 * (static_cast<size_t>(height / 2) * width + width / 2);
    if (magic != "P6" || offset + 3 > ppm.size()) {
        return "no image";
    }
    return std::to_string(static_cast<uint8_t>(ppm[offset])) + " " +
           std::to_string(static_cast<uint8_t>(ppm[offset + 1])) + " " +
           std::to_string(static_cast<uint8_t>(ppm[offset + 2]));
}

// The name becomes part of both the test name and the file name, so it must be unique and hold
// just letters, digits and underscores. The version is kept as text because the PDF writer takes
// it so, while the helper gets it as a number.
struct InteropCase {
    const char* name;
    const char* pdfVersion;
    uint32_t flags;
    const char* userPassword;
    const char* ownerPassword;
};

// The two 1.3 rows differ in their flags alone, which moves them from revision 2 to 3. The long
// passwords have 36 bytes, more than the 32 the standard handler uses. The last owner password is
// split into two literals because the hex escape would otherwise swallow the "be" after it.
const InteropCase kInteropCases[] = {
    {"r2_40bit", "1.3", 0x4, "user", "owner"},
    {"r3_40bit", "1.3", 0x804, "user", "owner"},
    {"r3_128bit", "1.5", 0x4, "user", "owner"},
    {"r3_128bit_empty_passwords", "1.5", 0x1, "", ""},
    {"r4_aes", "1.7", 0x804, "user", "owner"},
    {"r4_aes_long_passwords", "1.6", 0x4, "0123456789abcdefghijklmnopqrstuvwxyz",
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
    {"r4_aes_utf8_passwords", "1.7", 0x4, "p\xC3\xA4sswort",
     "\xC3\x9C"
     "berwacher"},
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const InteropCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

class ReaderInteropTest : public testing::TestWithParam<InteropCase> {
protected:
    void SetUp() override {
        const InteropCase& testCase = GetParam();
        // The same identifier must go to the helper and into the file's /ID, since the file key
        // depends on it.
        const std::string fileIdentifier = "0123456789ABCDEF";
        EncryptionHelper helper;
        helper.StartEncryption(std::stod(testCase.pdfVersion), testCase.userPassword, testCase.ownerPassword,
                               testCase.flags, fileIdentifier);
        // CTest runs the cases as parallel processes: each gets a file of its own.
        path_ = testing::TempDir() + "encryption_interop_" + testCase.name + "_" + std::to_string(getpid()) +
                ".pdf";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a reader opens it.
        std::ofstream(path_, std::ios::binary)
            << test::MinimalEncryptedPdf(helper, testCase.pdfVersion, fileIdentifier);
    }

    void TearDown() override { std::remove(path_.c_str()); }

    // Both passwords, each with the word qpdf uses for it; an empty owner password is the user password.
    std::vector<std::pair<std::string, std::string>> Passwords() const {
        const InteropCase& testCase = GetParam();
        std::vector<std::pair<std::string, std::string>> passwords = {{testCase.userPassword, "user"}};
        if (*testCase.ownerPassword != '\0') {
            passwords.emplace_back(testCase.ownerPassword, "owner");
        }
        return passwords;
    }

    // The quotes also keep an empty password as an argument of its own; without them "-upw" would
    // take the file name as its value.
    static std::string Quoted(const std::string& text) { return "'" + text + "'"; }

    std::string path_;
};

TEST_P(ReaderInteropTest, QpdfOpensChecksAndDecrypts) {
    if (!OnPath("qpdf")) {
        GTEST_SKIP() << "qpdf not on PATH";
    }
    for (const auto& [password, kind] : Passwords()) {
        SCOPED_TRACE(kind);
        // Passwords are taken as the bytes given, as the writer used them.
        const std::string qpdf = "qpdf --password-mode=bytes --password=" + Quoted(password) + " ";
        const CommandResult check = RunCommand(qpdf + "--check " + path_);
        EXPECT_EQ(check.exitCode, 0) << check.output;
        EXPECT_NE(check.output.find("Supplied password is " + kind + " password"), std::string::npos)
            << check.output;
        // The output includes standard error, so a warning from qpdf would break this equality
        // too.
        EXPECT_EQ(RunCommand(qpdf + "--show-object=4 --filtered-stream-data " + path_).output,
                  test::kMinimalPdfContent);
        // qpdf prints the string in PDF syntax, where the parentheses inside it are escaped.
        EXPECT_NE(RunCommand(qpdf + "--show-object=5 " + path_)
                      .output.find("(Encrypted title \\(with parentheses\\))"),
                  std::string::npos);
    }
    if (*GetParam().userPassword == '\0') {
        EXPECT_EQ(RunCommand("qpdf --check " + path_).exitCode, 0)
            << "an empty user password needs no password";
    } else {
        // qpdf exits with 2 on errors, which tells a refused password from a file that opened with
        // warnings (3).
        EXPECT_EQ(RunCommand("qpdf --password=wrong --check " + path_).exitCode, 2);
    }
}

TEST_P(ReaderInteropTest, PopplerReadsTheTitleAndDrawsThePage) {
    if (!OnPath("pdfinfo") || !OnPath("pdftoppm")) {
        GTEST_SKIP() << "poppler's tools not on PATH";
    }
    for (const auto& [password, kind] : Passwords()) {
        SCOPED_TRACE(kind);
        const std::string option = (kind == "user" ? "-upw " : "-opw ") + Quoted(password) + " ";
        const CommandResult info = RunCommand("pdfinfo " + option + path_);
        EXPECT_NE(info.output.find("Title:           Encrypted title (with parentheses)"), std::string::npos)
            << info.output;
        const std::string image = path_ + ".poppler";
        // With -singlefile the tool adds ".ppm" to the given name and no page number. Its exit
        // code is not needed: a failed run leaves no image for the next check.
        RunCommand("pdftoppm -r 18 -singlefile " + option + path_ + " " + image);
        EXPECT_EQ(CentrePixel(ReadFile(image + ".ppm")), "0 0 255");
        // Removed inside the loop so that the next password cannot pass on the image left by this
        // one.
        std::remove((image + ".ppm").c_str());
    }
}

TEST_P(ReaderInteropTest, MupdfDrawsThePage) {
    if (!OnPath("mutool")) {
        GTEST_SKIP() << "mutool not on PATH";
    }
    for (const auto& [password, kind] : Passwords()) {
        SCOPED_TRACE(kind);
        if (!IsAscii(password)) {
            // MuPDF converts a given password to PDFDocEncoding for these revisions, while the writer uses
            // the UTF-8 bytes; such files open in MuPDF only when the password is ASCII.
            continue;
        }
        const std::string image = path_ + ".mupdf.ppm";
        // mutool picks the output format from the ".ppm" suffix of the file name.
        const CommandResult draw =
            RunCommand("mutool draw -q -p " + Quoted(password) + " -r 18 -o " + image + " " + path_);
        EXPECT_EQ(draw.exitCode, 0) << draw.output;
        EXPECT_EQ(CentrePixel(ReadFile(image)), "0 0 255");
        std::remove(image.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(AllFamilies, ReaderInteropTest, testing::ValuesIn(kInteropCases),
                         [](const testing::TestParamInfo<InteropCase>& parameter) {
                             return parameter.param.name;
                         });

} // namespace
} // namespace kestrel
