#pragma once

#include <exception>

namespace kimg {

// Mirrors the KIMG_ERR_* codes of the public header.
enum class Status : int {
    ok = 0,
    noMemory = 1,
    argument = 2,
    unsupported = 3,
    corrupt = 4,
    tooLarge = 5,
    codec = 6,
    io = 7,
    callback = 8,
};

// Thrown inside the library only; the export guard turns it into the status code. Never thrown from a
// callback that a C codec library calls.
class Error : public std::exception {
public:
    explicit Error(Status status) : status_(status) {}
    Status status() const { return status_; }
    const char* what() const noexcept override { return "kestrelimage error"; }

private:
    Status status_;
};

[[noreturn]] inline void fail(Status status) {
    throw Error(status);
}

inline void require(bool condition, Status otherwise) {
    if (!condition)
        fail(otherwise);
}

} // namespace kimg
