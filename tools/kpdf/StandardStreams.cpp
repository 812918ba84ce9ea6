/*
 * Moves whole files and the standard streams through strings in memory, treating "-" as a stream
 * and other names as paths. Reading goes through ReadAll, and copying is a read followed by a
 * write, so nothing is written when the read fails. The functions that touch files clear errno
 * first and turn it into the reason for a failure.
 */
#include "StandardStreams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kpdf {

namespace {

// Reads the stream to its end; false with errno set when a read failed. A regular file comes in one read
// of the size its status gives (scans are megabytes), then whatever it grew by.
bool ReadAll(std::FILE* stream, std::string& bytes) {
    struct stat status {};
    if (::fstat(::fileno(stream), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        static_cast<unsigned long long>(status.st_size) < bytes.max_size()) {
        bytes.resize(static_cast<size_t>(status.st_size));
        // Cuts the string to what was really read, so a file that shrank after fstat leaves no
        // zero bytes at the end.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), stream));
    }
    char block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, stream)) > 0)
        bytes.append(block, got);
    return !std::ferror(stream);
}

} // namespace

std::string InputName(const std::string& name) {
    return IsStandardStream(name) ? "standard input" : name;
}

std::string OutputName(const std::string& name) {
    return IsStandardStream(name) ? "standard output" : name;
}

std::string UnreadableReason(const std::string& name) {
    if (IsStandardStream(name))
        return {};
    errno = 0;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    // An empty file gives EOF without an error and counts as readable. Reading a byte also catches
    // what opens but cannot be read, such as a folder.
    const bool readable = file && (std::fgetc(file) != EOF || !std::ferror(file));
    // Taken before fclose, which may change errno; EIO stands in when none was set.
    const int error = errno ? errno : EIO;
    if (file)
        std::fclose(file);
    return readable ? std::string() : std::strerror(error);
}

bool ReadInput(const std::string& name, std::string& bytes, std::string& reason) {
    bytes.clear();
    errno = 0;
    if (IsStandardStream(name)) {
        if (ReadAll(stdin, bytes))
            return true;
        reason = std::strerror(errno);
        return false;
    }
    std::FILE* file = std::fopen(name.c_str(), "rb");
    const bool read = file && ReadAll(file, bytes);
    if (!read)
        reason = std::strerror(errno ? errno : EIO);
    if (file)
        std::fclose(file);
    return read;
}

std::string TerminalRefused(const std::string& what) {
    if (!::isatty(STDOUT_FILENO))
        return {};
    return "the standard output is a terminal: redirect it to a file or a pipe for " + what;
}

bool WriteStandardOutput(const std::string& bytes, std::string& reason) {
    errno = 0;
    // fwrite may only fill the buffer, so a full disk can show first at the flush.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0)
        return true;
    reason = std::strerror(errno ? errno : EIO);
    return false;
}

bool CopyToStandardOutput(const std::string& path, std::string& reason) {
    std::string bytes;
    return ReadInput(path, bytes, reason) && WriteStandardOutput(bytes, reason);
}

} // namespace kpdf
