/*
 * Reads and patches big-endian numbers in a font file held as a string, and finds tables through
 * its directory: TableRecord locates a table's 16-byte record, from which TableData takes offset
 * and length.
 */
#include "SfntBytes.h"

namespace texttest {

uint32_t BigEndian32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes.at(at + i));
    return value;
}

void PutBigEndian(std::string& bytes, size_t at, uint32_t value, size_t width) {
    for (size_t i = 0; i < width; ++i)
        bytes.at(at + i) = static_cast<char>(value >> (8 * (width - 1 - i)));
}

size_t TableRecord(const std::string& font, const char* tag) {
    if (font.size() < 12)
        return std::string::npos;
    const size_t tables = (static_cast<uint8_t>(font[4]) << 8) | static_cast<uint8_t>(font[5]);
    // The size bound also stops at a truncated directory: records start at byte 12, so a second
    // one needs 12 + 32 = 44 bytes.
    for (size_t i = 0; i < tables && 12 + 16 * (i + 1) <= font.size(); ++i)
        if (font.compare(12 + 16 * i, 4, tag) == 0)
            return 12 + 16 * i;
    return std::string::npos;
}

std::string TableData(const std::string& font, const char* tag) {
    const size_t record = TableRecord(font, tag);
    if (record == std::string::npos)
        return {};
    return font.substr(BigEndian32(font, record + 8), BigEndian32(font, record + 12));
}

} // namespace texttest
