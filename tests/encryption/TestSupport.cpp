/*
 * Helpers for the encryption tests: conversion between bytes and hexadecimal text, an AES
 * decryption that leaves the padding in place, and two byte writers. MemoryWriter accepts
 * everything and keeps it, while LimitedWriter keeps a count alone and starts to accept less once
 * its capacity is reached, which lets a test provoke short writes.
 */
#include "TestSupport.h"

#include <algorithm>
#include <stdexcept>

#include <nettle/aes.h>
#include <nettle/cbc.h>

namespace kestrel::test {

namespace {

// Calls the decryption through a function of the exact type CBC expects, not a cast pointer.
void DecryptAesBlocks(const void* context, size_t length, uint8_t* output, const uint8_t* input) {
    aes128_decrypt(static_cast<const aes128_ctx*>(context), length, output, input);
}

} // namespace

std::string FromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) {
        throw std::invalid_argument("odd hexadecimal length");
    }
    std::string bytes;
    for (size_t index = 0; index < hex.size(); index += 2) {
        // Takes two digits at a time in either case, so "C39c" becomes the bytes 0xC3 and 0x9C.
        // stoi throws when a pair does not start with a number.
        bytes += static_cast<char>(std::stoi(hex.substr(index, 2), nullptr, 16));
    }
    return bytes;
}

std::string ToHex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    // Unsigned, so that the shift gives an index from 0 to 15: 0xC3 splits into 12 and 3 and
    // becomes "C3".
    for (unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}

std::string DecryptAesKeepingPadding(const std::string& key, const std::string& encrypted) {
    // Input of just the vector is accepted and gives an empty result.
    if (key.size() != AES128_KEY_SIZE || encrypted.size() < AES_BLOCK_SIZE ||
        encrypted.size() % AES_BLOCK_SIZE != 0) {
        throw std::invalid_argument("not an AES-128-CBC text with vector");
    }
    aes128_ctx context;
    aes128_set_decrypt_key(&context, reinterpret_cast<const uint8_t*>(key.data()));
    uint8_t vector[AES_BLOCK_SIZE];
    // Copied because cbc_decrypt changes the vector while it works.
    std::copy_n(encrypted.begin(), AES_BLOCK_SIZE, vector);
    std::string plain(encrypted.size() - AES_BLOCK_SIZE, '\0');
    cbc_decrypt(&context, DecryptAesBlocks, AES_BLOCK_SIZE, vector, plain.size(),
                reinterpret_cast<uint8_t*>(plain.data()),
                reinterpret_cast<const uint8_t*>(encrypted.data()) + AES_BLOCK_SIZE);
    return plain;
}

size_t MemoryWriter::Write(const uint8_t* bytes, size_t length) {
    bytes_.append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

int64_t MemoryWriter::Position() const {
    return static_cast<int64_t>(bytes_.size());
}

size_t LimitedWriter::Write(const uint8_t*, size_t length) {
    // taken_ never exceeds capacity_, so the difference cannot wrap. With capacity 10 and 8 bytes
    // taken, a write of 5 returns 2 and the next one 0.
    const size_t taken = std::min(length, capacity_ - taken_);
    taken_ += taken;
    return taken;
}

int64_t LimitedWriter::Position() const {
    // Counts accepted bytes, not the ones offered.
    return static_cast<int64_t>(taken_);
}

} // namespace kestrel::test
