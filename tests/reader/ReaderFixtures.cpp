/*
 * Finds the PDF files the reader tests run on, and runs the command-line tools that judge the
 * results. FindFixture loads a file on first request and keeps it in a static map, so its pointer
 * stays valid for the rest of the run; a missing file is kept as null and is not looked for again.
 * Gzipped files are unpacked into a scratch folder, and the encrypted one is made there by qpdf
 * from the object-stream file. The folder is created on first use and removed at exit. The tools
 * are run through a shell, so paths pass through Quote before RunCommand starts them.
 */
#include "ReaderFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include <sys/wait.h>

namespace readertest {
namespace {

struct Source {
    FixtureId id;
    const char* name;
    const char* path;
};

// The ending of the path decides whether a file is unpacked first. FixtureId::Encrypted has no row
// because MakeEncrypted builds it.
const Source kSources[] = {
    {FixtureId::Version13, "qbk-test", "/usr/share/texmf/doc/fonts/tex-gyre/qbk-test.pdf"},
    {FixtureId::Version14, "qhv-info", "/usr/share/doc/fonts-texgyre/qhv-info.pdf"},
    {FixtureId::ObjectStreams, "fontconfig-user", "/usr/share/doc/fontconfig/fontconfig-user.pdf.gz"},
    {FixtureId::LinearizedLarge, "lcms-api", "/usr/share/doc/liblcms2-dev/LittleCMS2.14 API.pdf.gz"},
};

// Goes into the qpdf command without quotes, so it must stay free of characters the shell treats
// specially.
constexpr char kEncryptedPassword[] = "secret";

class Scratch {
public:
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "reader-tests-XXXXXX").string();
        // mkdtemp fills in the XXXXXX within the buffer it is given, so it needs a writable copy
        // that ends in a zero byte.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        folder_ = mkdtemp(name.data()) != nullptr ? name.data() : pattern;
    }
    ~Scratch() {
        // The overload with an error code does not throw on a file system error, which matters in
        // a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

bool EndsWith(const std::string& text, const std::string& ending) {
    // The length test must come first: for a text shorter than the ending the subtraction would
    // wrap around.
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

std::vector<unsigned char> Gunzip(const std::string& path) {
    std::vector<unsigned char> bytes;
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        return bytes;
    }
    std::array<unsigned char, 65536> chunk{};
    int read = 0;
    // gzread returns 0 at the end and -1 on an error, and both end the loop.
    while ((read = gzread(file, chunk.data(), chunk.size())) > 0) {
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + read);
    }
    gzclose(file);
    return bytes;
}

std::unique_ptr<Fixture> LoadSource(const Source& source) {
    if (!std::filesystem::exists(source.path)) {
        return nullptr;
    }
    auto fixture = std::make_unique<Fixture>();
    fixture->name = source.name;
    if (EndsWith(source.path, ".gz")) {
        fixture->bytes = Gunzip(source.path);
        // The outside tools need a plain PDF on disk, so the unpacked bytes are also written to
        // the scratch folder under the fixture's name.
        fixture->path = ScratchPath(std::string(source.name) + ".pdf");
        WriteFileBytes(fixture->path, fixture->bytes);
    } else {
        fixture->path = source.path;
        fixture->bytes = ReadFileBytes(source.path);
    }
    return fixture;
}

std::unique_ptr<Fixture> MakeEncrypted() {
    // Calls back into FindFixture while that function is still working on the encrypted fixture.
    // This works because the id differs and the outer call adds its own entry only afterwards.
    const Fixture* plain = FindFixture(FixtureId::ObjectStreams);
    if (plain == nullptr) {
        return nullptr;
    }
    auto fixture = std::make_unique<Fixture>();
    fixture->name = "encrypted";
    fixture->path = ScratchPath("encrypted.pdf");
    fixture->password = kEncryptedPassword;
    // The arguments are the user password, the owner password and the key length of 256 bits; the
    // double dash ends the encryption options.
    std::string command = "qpdf --encrypt " + std::string(kEncryptedPassword) + " owner-secret 256 -- " +
                          Quote(plain->path) + " " + Quote(fixture->path);
    if (RunCommand(command).exitCode != 0) {
        return nullptr;
    }
    fixture->bytes = ReadFileBytes(fixture->path);
    return fixture;
}

} // namespace

const std::string& ScratchFolder() {
    static Scratch scratch;
    return scratch.folder();
}

std::string ScratchPath(const std::string& name) {
    return ScratchFolder() + "/" + name;
}

const Fixture* FindFixture(FixtureId id) {
    static std::map<FixtureId, std::unique_ptr<Fixture>> loaded;
    auto known = loaded.find(id);
    if (known != loaded.end()) {
        return known->second.get();
    }
    std::unique_ptr<Fixture> fixture;
    if (id == FixtureId::Encrypted) {
        fixture = MakeEncrypted();
    }
    // No row matches the encrypted fixture, so the loop leaves the result of MakeEncrypted alone.
    for (const Source& source : kSources) {
        if (source.id == id) {
            fixture = LoadSource(source);
        }
    }
    return loaded.emplace(id, std::move(fixture)).first->second.get();
}

std::vector<FixtureId> AllFixtures() {
    return {FixtureId::Version13, FixtureId::Version14, FixtureId::ObjectStreams, FixtureId::LinearizedLarge,
            FixtureId::Encrypted};
}

// Makes one shell word of any text. A single quote inside closes the word, adds an escaped quote
// and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Reads the output to its end before pclose, so the command is not cut off while it still writes.
// The exit code is -1 when the pipe cannot be opened or the command did not end normally, for
// example through a signal.
CommandResult RunCommand(const std::string& command, bool withErrors) {
    CommandResult result{-1, ""};
    FILE* pipe = popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> chunk{};
    size_t read = 0;
    while ((read = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
        result.output.append(chunk.data(), read);
    }
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string PdfinfoField(const std::string& path, const std::string& field, const std::string& password) {
    std::string command = "pdfinfo -rawdates ";
    if (!password.empty()) {
        command += "-upw " + Quote(password) + " ";
    }
    std::istringstream lines(RunCommand(command + Quote(path)).output);
    std::string line;
    std::string prefix = field + ":";
    while (std::getline(lines, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            std::string value = line.substr(prefix.size());
            // "Pages:     16" leaves "16". For a value of blanks alone the search finds nothing,
            // the first erase clears the text, and the second then has nothing to remove.
            value.erase(0, value.find_first_not_of(' '));
            value.erase(value.find_last_not_of(" \r") + 1);
            return value;
        }
    }
    return "";
}

std::string PageText(const std::string& path, int pageNumber, const std::string& password) {
    std::string page = std::to_string(pageNumber);
    // Using the same number as first and last page limits the output to that page, and the final
    // dash sends it to stdout.
    std::string command = "pdftotext -f " + page + " -l " + page + " ";
    if (!password.empty()) {
        command += "-upw " + Quote(password) + " ";
    }
    return RunCommand(command + Quote(path) + " -").output;
}

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace readertest
