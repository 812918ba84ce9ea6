// Real PDF files shipped by Debian packages, made available as files and bytes, and the
// independent tools the tests compare with.
#pragma once

#include <string>
#include <vector>

namespace readertest {

struct Fixture {
    std::string name;
    std::string path; // a plain PDF file (compressed originals are unpacked into a scratch folder)
    std::string password;
    std::vector<unsigned char> bytes;
};

enum class FixtureId {
    Version13,       // one page, PDF 1.3
    Version14,       // 33 pages, PDF 1.4
    ObjectStreams,   // 15 pages, PDF 1.5 with object streams
    LinearizedLarge, // 169 pages, PDF 1.7, linearized
    Encrypted,       // the object-stream file encrypted with AES-256, user password "secret"
};

// Null when the fixture is missing on this machine (the test then skips).
const Fixture* FindFixture(FixtureId id);
std::vector<FixtureId> AllFixtures();

// A scratch folder removed when the tests end.
const std::string& ScratchFolder();
std::string ScratchPath(const std::string& name);

struct CommandResult {
    int exitCode;
    std::string output; // stdout, and stderr when asked for
};
CommandResult RunCommand(const std::string& command, bool withErrors = false);
std::string Quote(const std::string& text);

// "Pages", "Title", ... as printed by pdfinfo -rawdates, trimmed; empty when absent.
std::string PdfinfoField(const std::string& path, const std::string& field, const std::string& password = "");
// pdftotext of one 1-based page.
std::string PageText(const std::string& path, int pageNumber, const std::string& password = "");

std::vector<unsigned char> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);

} // namespace readertest
