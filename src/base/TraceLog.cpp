/*
 * Appends time-stamped, printf-formatted lines to a log file. ConfigureLog stores the settings and
 * drops the current writer; the next LogMessage with logging enabled builds a FileLogWriter from
 * them, which opens and closes the file for each entry. One mutex covers the settings, the writer
 * and the shared message buffer.
 */
#include "base/TraceLog.h"

#include "platform/Files.h"
#include "platform/LocalTime.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace kestrel {

class TraceLog::LogWriter {
public:
    virtual ~LogWriter() = default;
    virtual void WriteEntry(const char* message) = 0;

protected:
    static std::string Prefix() {
        const platform::LocalTime now = platform::Now();
        char prefix[64];
        std::snprintf(prefix, sizeof prefix, "[ %02d/%02d/%04d %02d:%02d:%02d ] ", now.day, now.month,
                      now.year, now.hour, now.minute, now.second);
        return prefix;
    }
    static std::string Entry(const char* message) { return Prefix() + message + "\r\n"; }
};

// Opens the file for each entry, so the file is complete after every line.
class TraceLog::FileLogWriter : public LogWriter {
public:
    FileLogWriter(const std::string& path, bool startWithBOM) {
        // Opening for reading tests whether the file exists: an existing log keeps its contents
        // and gets no byte order mark, which only a newly created file may receive.
        if (FILE* existing = platform::OpenFile(path, "rb")) {
            std::fclose(existing);
            path_ = path;
            return;
        }
        FILE* created = platform::OpenFile(path, "wb");
        if (!created)
            return;
        static const uint8_t kBom[] = {0xEF, 0xBB, 0xBF};
        if (startWithBOM)
            std::fwrite(kBom, 1, sizeof kBom, created);
        std::fclose(created);
        path_ = path;
    }

    void WriteEntry(const char* message) override {
        // The path stays empty when the file could not be created. Entries are then dropped
        // silently until ConfigureLog discards this writer.
        if (path_.empty())
            return;
        FILE* file = platform::OpenFile(path_, "ab");
        if (!file)
            return;
        const std::string entry = Entry(message);
        std::fwrite(entry.data(), 1, entry.size(), file);
        std::fclose(file);
    }

private:
    std::string path_;
};

TraceLog::TraceLog() : buffer_(new char[kMessageBufferSize]) {}

TraceLog& TraceLog::Instance() {
    static TraceLog instance;
    return instance;
}

void TraceLog::ConfigureLog(const std::string& utf8Path, bool enabled, bool startWithBOM) {
    std::lock_guard<std::mutex> lock(mutex_);
    logFilePath_ = utf8Path;
    enabled_ = enabled;
    startWithBOM_ = startWithBOM;
    // Without this the old writer would go on using the old path. The new file is not touched
    // until the next message.
    writer_.reset();
}

void TraceLog::LogMessage(const char* format, ...) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!enabled_)
        return;
    if (!writer_)
        writer_ = std::make_unique<FileLogWriter>(logFilePath_, startWithBOM_);
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer_.get(), kMessageBufferSize, format, arguments);
    va_end(arguments);
    writer_->WriteEntry(buffer_.get());
}

} // namespace kestrel
