/*
 * Checks the AES side of EncryptionHelper by decrypting its output with an object key computed
 * separately. SetUp starts version 1.7 encryption and enters one object, which stays entered for
 * the whole test. Strings and streams are both expected to give a 16-byte vector followed by the
 * padded, encrypted data. The decryption helper leaves the padding in place, so the tests compare
 * it too.
 */
#include <set>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/encryption/EncryptionHelper.h"
#include "engine/encryption/StandardSecurityKeys.h"

namespace kestrel {
namespace {

constexpr uint32_t kObject = 17;

class AesEncryptionTest : public testing::Test {
protected:
    void SetUp() override {
        helper_.StartEncryption(1.7, "user", "owner", 0x804, std::string(16, '\x07'));
        helper_.EnterObject(kObject, 0);
        // The arguments must match the object entered above; with another number or generation the
        // key would not decrypt the output.
        objectKey_ = ComputeObjectKey(helper_.DocumentKey(), true, kObject, 0);
    }

    // Feeds the data in pieces of at most pieceLength, which must not be 0 or the loop would never
    // advance. The stream is finished and destroyed before the output is read, so the result also
    // shows that destruction adds nothing after Finish.
    std::string EncryptAsStream(const std::string& data, size_t pieceLength) {
        test::MemoryWriter output;
        auto stream = helper_.CreateEncryptionStream(output);
        for (size_t offset = 0; offset < data.size(); offset += pieceLength) {
            const size_t length = std::min(pieceLength, data.size() - offset);
            EXPECT_EQ(stream->Write(reinterpret_cast<const uint8_t*>(data.data()) + offset, length), length);
        }
        EXPECT_TRUE(dynamic_cast<EncryptionStream&>(*stream).Finish());
        stream.reset();
        return output.Bytes();
    }

    static std::string Padded(const std::string& plain) {
        // The padding is never empty: 15 bytes get one byte of 1, while 16 bytes get a whole block
        // of 16s.
        const size_t padding = 16 - plain.size() % 16;
        return plain + std::string(padding, static_cast<char>(padding));
    }

    EncryptionHelper helper_;
    std::string objectKey_;
};

TEST_F(AesEncryptionTest, StringsCarryAVectorAndPkcs7Padding) {
    for (size_t length : {0, 1, 15, 16, 17, 31, 32, 100}) {
        const std::string plain(length, 'p');
        const std::string encrypted = helper_.EncryptStringBytes(plain);
        // Length 15 gives 16 + 16 = 32 bytes; length 16 needs an extra padding block and gives 48.
        EXPECT_EQ(encrypted.size(), 16 + (length / 16 + 1) * 16) << length;
        EXPECT_EQ(test::DecryptAesKeepingPadding(objectKey_, encrypted), Padded(plain)) << length;
    }
}

TEST_F(AesEncryptionTest, StreamsDecryptToTheDataWhateverThePieces) {
    std::string data;
    for (int index = 0; index < 1000; ++index) {
        // The product wraps at 256, and since 7 is odd the data runs through all byte values, zero
        // included.
        data += static_cast<char>(index * 7);
    }
    for (size_t pieceLength : {1, 7, 16, 33, 1000}) {
        const std::string encrypted = EncryptAsStream(data, pieceLength);
        // 1000 bytes leave 8 over after 62 blocks, so 8 bytes of padding make 1008; the vector
        // adds 16.
        EXPECT_EQ(encrypted.size(), 16 + 1008U) << pieceLength;
        EXPECT_EQ(test::DecryptAesKeepingPadding(objectKey_, encrypted), Padded(data)) << pieceLength;
    }
}

TEST_F(AesEncryptionTest, AnEmptyStreamIsAVectorAndOneBlockOfPadding) {
    const std::string encrypted = EncryptAsStream("", 1);
    ASSERT_EQ(encrypted.size(), 32U);
    EXPECT_EQ(test::DecryptAesKeepingPadding(objectKey_, encrypted), std::string(16, '\x10'));
}

// Finish is left out here on purpose of the test: leaving the inner scope has to pad and write the
// 3 waiting bytes.
TEST_F(AesEncryptionTest, DestroyingAStreamWritesItsLastBlock) {
    test::MemoryWriter output;
    {
        auto stream = helper_.CreateEncryptionStream(output);
        stream->Write(reinterpret_cast<const uint8_t*>("abc"), 3);
    }
    EXPECT_EQ(test::DecryptAesKeepingPadding(objectKey_, output.Bytes()), Padded("abc"));
}

TEST_F(AesEncryptionTest, EveryStringAndStreamGetsItsOwnVector) {
    std::set<std::string> vectors;
    for (int index = 0; index < 50; ++index) {
        vectors.insert(helper_.EncryptStringBytes("same").substr(0, 16));
        vectors.insert(EncryptAsStream("same", 4).substr(0, 16));
    }
    // 50 rounds give two vectors each; the set drops duplicates, so one repeat would make it
    // smaller than 100.
    EXPECT_EQ(vectors.size(), 100U);
}

} // namespace
} // namespace kestrel
