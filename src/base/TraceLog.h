#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace kestrel {

// The engine's diagnostics: time-stamped lines in a log file, written only when configured.
// One instance for the process; every operation holds its mutex, so writers on different
// threads may log at the same time.
class TraceLog {
public:
    static constexpr size_t kMessageBufferSize = 50001;

    static TraceLog& Instance();

    void ConfigureLog(const std::string& utf8Path, bool enabled, bool startWithBOM);
    // printf rules; a message longer than the buffer is cut.
    void LogMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    TraceLog();
    class LogWriter;
    class FileLogWriter;

    std::mutex mutex_;
    std::unique_ptr<char[]> buffer_;
    bool enabled_ = false;
    bool startWithBOM_ = false;
    std::string logFilePath_ = "Log.txt";
    std::unique_ptr<LogWriter> writer_;
};

} // namespace kestrel

// Convenience for the engine: TRACE_LOG("Class::Operation, problem %d", value)
#define TRACE_LOG(...) ::kestrel::TraceLog::Instance().LogMessage(__VA_ARGS__)
