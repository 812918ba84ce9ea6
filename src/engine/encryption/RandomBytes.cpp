/*
 * Fills a buffer with random bytes from the kernel, through getrandom or, if that fails, the
 * urandom device. Success means the whole buffer was filled.
 */
#include "engine/encryption/RandomBytes.h"

#include <cerrno>
#include <cstdio>

#include <sys/random.h>

namespace kestrel {

namespace {

bool FillFromGetrandom(uint8_t* buffer, size_t length) {
    size_t filled = 0;
    while (filled < length) {
        const ssize_t got = getrandom(buffer + filled, length - filled, 0);
        if (got < 0) {
            // A signal interrupted the call, so it is repeated.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A call may deliver fewer bytes than requested; the loop asks for the rest.
        filled += static_cast<size_t>(got);
    }
    return true;
}

// For kernels or sandboxes without the getrandom system call.
bool FillFromDeviceFile(uint8_t* buffer, size_t length) {
    FILE* device = std::fopen("/dev/urandom", "rb");
    if (device == nullptr) {
        return false;
    }
    const size_t got = std::fread(buffer, 1, length, device);
    std::fclose(device);
    return got == length;
}

} // namespace

bool FillWithRandomBytes(uint8_t* buffer, size_t length) {
    // The fallback refills the buffer from its beginning.
    return FillFromGetrandom(buffer, length) || FillFromDeviceFile(buffer, length);
}

} // namespace kestrel
