// Pieces the writer harnesses share: choosing a configuration by the first input byte, and reading
// every byte of the finished document so that the sanitizers see all of it.
#pragma once

#include <kestrelpdf/kestrelpdf.h>

#include <cstddef>
#include <cstdint>

namespace fuzzing {

template <size_t Count>
const char* PickConfiguration(uint8_t selector, const char* const (&configurations)[Count]) {
    return configurations[selector % Count];
}

inline void SumBytes(void* userData, const unsigned char* bytes, size_t length) {
    unsigned sum = 0;
    for (size_t i = 0; i < length; ++i)
        sum += bytes[i];
    *static_cast<unsigned*>(userData) = sum;
}

// Reads every byte of a finished document in memory so the sanitizers see uninitialised data.
inline void TouchBytes(const uint8_t* bytes, size_t length) {
    volatile unsigned sum = 0;
    for (size_t i = 0; i < length; ++i)
        sum = sum + bytes[i];
}

// Reads the document of the writer and releases it; the sum only keeps the reads from being dropped.
inline unsigned ReadAndRelease(PdfWriter* writer) {
    unsigned sum = 0;
    GetPdfStream(writer, SumBytes, &sum);
    ReleasePdf(writer);
    return sum;
}

} // namespace fuzzing
