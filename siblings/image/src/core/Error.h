#pragma once

#include <exception>
#include <string>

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

// Thrown inside the library only; the export guard turns it into the status code and keeps the reason
// for kimgLastMessage. Never thrown from a callback that a C codec library calls.
class Error : public std::exception {
public:
    explicit Error(Status status, std::string reason = {}) : status_(status), reason_(std::move(reason)) {}
    Status status() const { return status_; }
    // What is wrong with the input, for a person; empty when the status says it all.
    const std::string& reason() const { return reason_; }
    const char* what() const noexcept override { return "kestrelimage error"; }

private:
    Status status_;
    std::string reason_;
};

[[noreturn]] inline void fail(Status status, std::string reason = {}) {
    throw Error(status, std::move(reason));
}

inline void require(bool condition, Status otherwise) {
    if (!condition)
        fail(otherwise);
}

inline void require(bool condition, Status otherwise, const char* reason) {
    if (!condition)
        fail(otherwise, reason);
}

} // namespace kimg
