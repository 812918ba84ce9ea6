/*
 * Converts between the bytes of a CFF DICT and a list of entries, each an operator with the
 * operands that came before it. Parsing keeps both the numeric values and the encoded bytes of the
 * operands, and EncodeCffDict writes back only the bytes. New entries are built by
 * MakeCffDictEntry, which picks a compact form for integers, or by MakeCffOffsetEntry, which fixes
 * the length so that offsets can change without moving anything.
 */
#include "CffDict.h"

#include "BigEndianReader.h"

#include <charconv>
#include <cmath>

namespace kestrel::fontprograms {

namespace {

constexpr size_t kMaxOperands = 48;
constexpr uint8_t kRealStart = 30;
constexpr uint8_t kEscape = 12;

// Reads the nibbles of a real operand; locale-independent by construction.
bool ReadReal(BigEndianReader& reader, double& value) {
    double mantissa = 0;
    double fractionScale = 0;
    int exponent = 0;
    int exponentSign = 0;
    bool negative = false;
    // Two nibbles per byte, high one first, until the end nibble F. The bytes E2 A2 5F read as
    // minus, 2, point, 2, 5, end: the mantissa goes 2, 2.2, 2.25 and the result is -2.25.
    for (;;) {
        uint8_t byte = reader.U8();
        if (!reader.Ok()) {
            return false;
        }
        for (int shift = 4; shift >= 0; shift -= 4) {
            uint8_t nibble = (byte >> shift) & 0x0F;
            if (nibble <= 9) {
                if (exponentSign != 0) {
                    // Further digits are ignored once the exponent reaches 10000, which keeps it
                    // at 99999 or below and the int from overflowing.
                    exponent = exponent < 10000 ? exponent * 10 + nibble : exponent;
                } else if (fractionScale > 0) {
                    mantissa += nibble * fractionScale;
                    fractionScale /= 10;
                } else {
                    mantissa = mantissa * 10 + nibble;
                }
            } else if (nibble == 0xA) {
                fractionScale = 0.1;
            } else if (nibble == 0xB || nibble == 0xC) {
                exponentSign = nibble == 0xB ? 1 : -1;
            } else if (nibble == 0xE) {
                negative = true;
            } else if (nibble == 0xF) {
                // With no exponent the sign is 0, so the power is 1.
                value = (negative ? -mantissa : mantissa) * std::pow(10.0, exponentSign * exponent);
                return true;
            } else {
                return false;
            }
        }
    }
}

// The first byte selects the form and how many bytes follow. A read past the end yields 0, so
// value means something only when the function returns true.
bool ReadOperand(BigEndianReader& reader, uint8_t first, double& value) {
    if (first >= 32 && first <= 246) {
        value = int(first) - 139;
    } else if (first >= 247 && first <= 250) {
        value = (int(first) - 247) * 256 + reader.U8() + 108;
    } else if (first >= 251 && first <= 254) {
        value = -(int(first) - 251) * 256 - reader.U8() - 108;
    } else if (first == 28) {
        value = reader.S16();
    } else if (first == 29) {
        value = static_cast<int32_t>(reader.U32());
    } else if (first == kRealStart) {
        return ReadReal(reader, value);
    } else {
        return false;
    }
    return reader.Ok();
}

// Five bytes for any value: 29, then the number in big-endian order. CffAssembler's layout depends
// on this length.
void EncodeInt32Fixed(std::vector<uint8_t>& out, int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    out.push_back(29);
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(bits >> shift));
    }
}

// The two-byte operator 0x0C24 is written as 0C 24; the cast keeps only the low byte.
void WriteOperator(std::vector<uint8_t>& out, uint16_t op) {
    if (op >= 0x0C00) {
        out.push_back(kEscape);
    }
    out.push_back(static_cast<uint8_t>(op));
}

} // namespace

FontProgramStatus ParseCffDict(ByteSpan bytes, std::vector<CffDictEntry>& entries) {
    entries.clear();
    BigEndianReader reader(bytes);
    CffDictEntry current;
    size_t operandStart = 0;
    while (reader.Remaining() > 0) {
        uint8_t first = reader.U8();
        // Bytes up to 21 are operators and end the current entry; operands gathered so far belong
        // to it.
        if (first <= 21) {
            current.op = first == kEscape ? static_cast<uint16_t>(0x0C00 | reader.U8()) : first;
            if (!reader.Ok()) {
                return FontProgramStatus::Truncated;
            }
            entries.push_back(std::move(current));
            current = CffDictEntry();
            operandStart = reader.Position();
            continue;
        }
        double value = 0;
        if (!ReadOperand(reader, first, value)) {
            // A false return with the reader still Ok means a byte or nibble that starts no valid
            // operand, not missing data.
            return reader.Ok() ? FontProgramStatus::Malformed : FontProgramStatus::Truncated;
        }
        if (current.operands.size() >= kMaxOperands) {
            return FontProgramStatus::Malformed;
        }
        current.operands.push_back(value);
        // Copied again from the entry's first operand each time, so after the last one it covers
        // them all.
        current.encodedOperands.assign(bytes.data + operandStart, bytes.data + reader.Position());
    }
    // Operands left over with no operator after them make the DICT malformed. An empty span is Ok
    // and gives no entries.
    return current.operands.empty() ? FontProgramStatus::Ok : FontProgramStatus::Malformed;
}

// Returns the first match, or null. The pointer goes into the vector, so adding or removing
// entries can invalidate it.
const CffDictEntry* FindCffDictEntry(const std::vector<CffDictEntry>& entries, uint16_t op) {
    for (const CffDictEntry& entry : entries) {
        if (entry.op == op) {
            return &entry;
        }
    }
    return nullptr;
}

// Picks the shortest integer form. For 1000, v is 892, giving bytes 250 and 124; ReadOperand turns
// them back with 3 * 256 + 124 + 108. For -1000 the same v gives 254 and 124.
void EncodeCffInteger(std::vector<uint8_t>& out, int32_t value) {
    if (value >= -107 && value <= 107) {
        out.push_back(static_cast<uint8_t>(value + 139));
    } else if (value >= 108 && value <= 1131) {
        int32_t v = value - 108;
        out.push_back(static_cast<uint8_t>(247 + v / 256));
        out.push_back(static_cast<uint8_t>(v % 256));
    } else if (value >= -1131 && value <= -108) {
        int32_t v = -value - 108;
        out.push_back(static_cast<uint8_t>(251 + v / 256));
        out.push_back(static_cast<uint8_t>(v % 256));
    } else if (value >= -32768 && value <= 32767) {
        out.push_back(28);
        out.push_back(static_cast<uint8_t>(value >> 8));
        out.push_back(static_cast<uint8_t>(value));
    } else {
        EncodeInt32Fixed(out, value);
    }
}

void EncodeCffReal(std::vector<uint8_t>& out, double value) {
    char text[64];
    // Gives the shortest text that reads back as the same double, independent of locale. For
    // example, -0.5 becomes nibbles E 0 A 5 F, padded with F to the bytes E0 A5 FF.
    auto result = std::to_chars(text, text + sizeof(text), value);
    std::vector<uint8_t> nibbles;
    for (const char* p = text; p < result.ptr; ++p) {
        if (*p >= '0' && *p <= '9') {
            nibbles.push_back(static_cast<uint8_t>(*p - '0'));
        } else if (*p == '.') {
            nibbles.push_back(0xA);
        } else if (*p == '-') {
            nibbles.push_back(0xE);
        } else if (*p == 'e') {
            bool negativeExponent = p + 1 < result.ptr && p[1] == '-';
            nibbles.push_back(negativeExponent ? 0xC : 0xB);
            // The exponent's sign is already part of the B or C nibble, so its character is
            // skipped; otherwise '-' would be written as a second minus nibble.
            if (p + 1 < result.ptr && (p[1] == '-' || p[1] == '+')) {
                ++p;
            }
        }
    }
    nibbles.push_back(0xF);
    // Nibbles are packed in pairs below, so an odd count needs one more F.
    if (nibbles.size() % 2 != 0) {
        nibbles.push_back(0xF);
    }
    out.push_back(kRealStart);
    for (size_t i = 0; i < nibbles.size(); i += 2) {
        out.push_back(static_cast<uint8_t>((nibbles[i] << 4) | nibbles[i + 1]));
    }
}

CffDictEntry MakeCffDictEntry(uint16_t op, const std::vector<double>& operands) {
    CffDictEntry entry;
    entry.op = op;
    entry.operands = operands;
    for (double value : operands) {
        // The range test keeps the cast to int32_t defined; whole numbers at or beyond the limit
        // are written as reals.
        if (std::nearbyint(value) == value && std::fabs(value) < 2147483647.0) {
            EncodeCffInteger(entry.encodedOperands, static_cast<int32_t>(value));
        } else {
            EncodeCffReal(entry.encodedOperands, value);
        }
    }
    return entry;
}

CffDictEntry MakeCffOffsetEntry(uint16_t op, const std::vector<int32_t>& operands) {
    CffDictEntry entry;
    entry.op = op;
    for (int32_t value : operands) {
        entry.operands.push_back(value);
        EncodeInt32Fixed(entry.encodedOperands, value);
    }
    return entry;
}

std::vector<uint8_t> EncodeCffDict(const std::vector<CffDictEntry>& entries) {
    std::vector<uint8_t> out;
    for (const CffDictEntry& entry : entries) {
        // Changing an entry's operands alone has no effect on the output; build a new entry so
        // that encodedOperands matches.
        out.insert(out.end(), entry.encodedOperands.begin(), entry.encodedOperands.end());
        WriteOperator(out, entry.op);
    }
    return out;
}

} // namespace kestrel::fontprograms
