/*
 * Helpers for the font tests: reading fonts, writing results to a temporary folder and running
 * external checkers on them. The folder is named after the process and removed when the test
 * program ends.
 */
#include "FontTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace fonttest {

// A file that cannot be opened gives an empty vector, not an error, so callers should check for
// that.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The span does not own the bytes; the vector must outlive it.
kestrel::fontprograms::ByteSpan Span(const std::vector<uint8_t>& bytes) {
    return kestrel::fontprograms::ByteSpan(bytes.data(), bytes.size());
}

namespace {

// The process id keeps test programs running at the same time apart.
std::filesystem::path TempFolder() {
    return std::filesystem::temp_directory_path() / ("fontprograms-" + std::to_string(getpid()));
}

// Removes the files the checkers were given once all tests have run.
class TempFolderCleaner : public testing::Environment {
public:
    void TearDown() override {
        // With an error code, remove_all does not throw on failure.
        std::error_code ignored;
        std::filesystem::remove_all(TempFolder(), ignored);
    }
};

// Registers the cleaner during static initialization, before the tests run. GoogleTest owns and
// deletes it.
const testing::Environment* const kCleaner = testing::AddGlobalTestEnvironment(new TempFolderCleaner);

} // namespace

std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::path folder = TempFolder();
    std::filesystem::create_directories(folder);
    std::string path = (folder / name).string();
    // Closed on return, so the bytes are written out before a checker opens the path.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

int RunQuietly(const std::string& command) {
    return RunCommand(command + " >/dev/null 2>&1");
}

int RunCommand(const std::string& command) {
    int status = std::system(command.c_str());
    // A command that could not be started or was ended by a signal gives -1, which no exit code
    // can equal.
    if (status == -1 || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

bool ToolAvailable(const std::string& tool) {
    return RunQuietly("command -v " + tool) == 0;
}

void ExpectCheckersAccept(const std::string& path) {
    if (ToolAvailable("ots-sanitize")) {
        EXPECT_EQ(RunQuietly("ots-sanitize '" + path + "' '" + path + ".ots'"), 0) << "ots-sanitize " << path;
    } else {
        ADD_FAILURE() << "ots-sanitize is not installed";
    }
    // Here 1 is success: grep exits with 1 when it finds no error text.
    if (ToolAvailable("ttx")) {
        // ttx reports failures of single tables on stderr and still exits 0.
        EXPECT_EQ(RunQuietly("ttx -q -o '" + path + ".ttx' '" + path + "' 2>&1 | grep -qE 'ERROR|Traceback'"),
                  1)
            << "ttx " << path;
    } else {
        ADD_FAILURE() << "ttx is not installed";
    }
}

} // namespace fonttest
