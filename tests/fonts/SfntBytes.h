#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace texttest {

// Byte-level access to an sfnt font file, for damaging fonts and taking tables out of them.
uint32_t BigEndian32(const std::string& bytes, size_t at);
void PutBigEndian(std::string& bytes, size_t at, uint32_t value, size_t width);
// The offset of a table's directory record in the file; npos when the face has no such table.
size_t TableRecord(const std::string& font, const char* tag);
// The bytes of a table; empty when the face has none.
std::string TableData(const std::string& font, const char* tag);

} // namespace texttest
