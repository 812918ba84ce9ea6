/*
 * Splits a Type 1 font file into clear text and a decrypted private part. The first byte selects
 * ReadPfb or ReadPfa; both fill the same two buffers, clear text and still encrypted bytes, and
 * leave the cipher alone. ReadType1FontFile then checks the clear text for its signature and
 * undoes the eexec encryption, so both containers give the same kind of result.
 */
#include "Type1FontFile.h"

#include "Type1Decryption.h"

#include <algorithm>
#include <cstring>

namespace kestrel::fontprograms {

namespace {

constexpr uint8_t kPfbMarker = 0x80;
constexpr uint8_t kPfbText = 1;
constexpr uint8_t kPfbBinary = 2;
constexpr uint8_t kPfbEnd = 3;
constexpr size_t kEexecLeadIn = 4;
const char kEexec[] = "eexec";

bool IsHexDigit(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that IsHexDigit accepts. Setting bit 0x20 folds capitals to small letters: B
// is 0x42, becomes 0x62 and gives 11.
int HexValue(uint8_t c) {
    if (c <= '9') {
        return c - '0';
    }
    return (c | 0x20) - 'a' + 10;
}

bool IsWhite(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0;
}

// PFB: segments of clear text and binary; the first binary segment is the eexec part.
FontProgramStatus ReadPfb(ByteSpan file, std::vector<uint8_t>& clearText, std::vector<uint8_t>& cipher) {
    size_t position = 0;
    bool sawBinary = false;
    while (position + 2 <= file.size) {
        if (file.data[position] != kPfbMarker) {
            return FontProgramStatus::Malformed;
        }
        uint8_t type = file.data[position + 1];
        // The end segment has no length field, so it is recognised before the four length bytes
        // are asked for.
        if (type == kPfbEnd) {
            break;
        }
        if (!file.Contains(position + 2, 4)) {
            return FontProgramStatus::Truncated;
        }
        const uint8_t* l = file.data + position + 2;
        // The length is little-endian: bytes 00 10 00 00 mean 4096.
        size_t length = size_t(l[0]) | (size_t(l[1]) << 8) | (size_t(l[2]) << 16) | (size_t(l[3]) << 24);
        position += 6;
        if (!file.Contains(position, length)) {
            return FontProgramStatus::Truncated;
        }
        const uint8_t* data = file.data + position;
        // Text after the first binary segment is the trailer and is stepped over; binary segments
        // are joined, since the encrypted part may be split over several.
        if (type == kPfbText && !sawBinary) {
            clearText.insert(clearText.end(), data, data + length);
        } else if (type == kPfbBinary) {
            cipher.insert(cipher.end(), data, data + length);
            sawBinary = true;
        } else if (type != kPfbText) {
            return FontProgramStatus::Malformed;
        }
        position += length;
    }
    return sawBinary ? FontProgramStatus::Ok : FontProgramStatus::Malformed;
}

// PFA and .t1: clear text up to "eexec", then hex digits or raw binary.
FontProgramStatus ReadPfa(ByteSpan file, std::vector<uint8_t>& clearText, std::vector<uint8_t>& cipher) {
    const uint8_t* end = file.data + file.size;
    const uint8_t* found = std::search(file.data, end, kEexec, kEexec + std::strlen(kEexec));
    if (found == end) {
        return FontProgramStatus::WrongFormat;
    }
    const uint8_t* p = found + std::strlen(kEexec);
    clearText.assign(file.data, p);
    const uint8_t* hexStart = p;
    while (hexStart < end && IsWhite(*hexStart)) {
        ++hexStart;
    }
    // Raw eexec data must have a non-hex character among its first four bytes, so four hex digits
    // identify the hex form.
    bool hex = end - hexStart >= 4 && std::all_of(hexStart, hexStart + 4, IsHexDigit);
    if (hex) {
        int high = -1;
        for (const uint8_t* q = hexStart; q < end; ++q) {
            if (IsWhite(*q)) {
                continue;
            }
            if (!IsHexDigit(*q)) {
                break; // the trailer of zeros and cleartomark is hex too, and harmless after the end
            }
            // high holds a waiting first digit, so a pair may be split by white space or a line
            // end; a digit left without a partner is dropped.
            if (high < 0) {
                high = HexValue(*q);
            } else {
                cipher.push_back(static_cast<uint8_t>((high << 4) | HexValue(*q)));
                high = -1;
            }
        }
    } else {
        // Exactly one white-space character (CR LF counting as one) separates eexec from binary data.
        if (p < end && *p == '\r') {
            ++p;
            if (p < end && *p == '\n') {
                ++p;
            }
        } else if (p < end && IsWhite(*p)) {
            ++p;
        }
        cipher.assign(p, end);
    }
    // Decryption drops four bytes, so anything not longer than that would leave no private text.
    return cipher.size() > kEexecLeadIn ? FontProgramStatus::Ok : FontProgramStatus::Truncated;
}

} // namespace

FontProgramStatus ReadType1FontFile(ByteSpan file, Type1FontFile& font) {
    font = Type1FontFile();
    if (file.size < 2) {
        return FontProgramStatus::Truncated;
    }
    std::vector<uint8_t> cipher;
    FontProgramStatus status = file.data[0] == kPfbMarker ? ReadPfb(file, font.clearText, cipher)
                                                          : ReadPfa(file, font.clearText, cipher);
    if (status != FontProgramStatus::Ok) {
        return status;
    }
    static const char kSignature[] = "%!";
    // Both readers fill clearText from the start of the font, so one test serves both.
    if (font.clearText.size() < 2 || !std::equal(kSignature, kSignature + 2, font.clearText.begin())) {
        return FontProgramStatus::WrongFormat;
    }
    font.privatePart = DecryptType1(ByteSpan(cipher.data(), cipher.size()), kEexecKey, kEexecLeadIn);
    return FontProgramStatus::Ok;
}

} // namespace kestrel::fontprograms
