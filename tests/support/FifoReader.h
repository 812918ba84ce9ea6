#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace kpdftest {

// A FIFO made at path (mkfifo) with a reader on a thread of its own, so that a writer can open it at once
// and never waits on a full pipe.
class FifoReader {
public:
    explicit FifoReader(const std::string& path);
    ~FifoReader();
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    bool Ready() const { return fd_ >= 0; }
    // Everything written, once the writer has closed its end (call it after the writer is done).
    std::string Finish();

private:
    void Read();

    int fd_ = -1;
    std::atomic<bool> finishing_{false};
    std::string bytes_;
    std::thread thread_;
};

// A character device at path with the numbers of /dev/full (every write fails: the disk is full); false
// when this process may not make one, or the system has no /dev/full.
bool MakeFullDevice(const std::string& path);

} // namespace kpdftest
