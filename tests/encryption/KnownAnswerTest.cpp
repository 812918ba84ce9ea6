/*
 * Compares EncryptionHelper with recorded known answers and cross-checks it against a separate
 * decryption routine. The parameterised tests start the helper from the hex fields of one
 * KnownAnswer, then compare dictionary values, document key, strings and streams. The self-check
 * tests go the other way: they recover the document key from a password and the dictionary values,
 * and decrypt with it. The remaining tests cover password length, the empty owner password and
 * malformed input that decryption must refuse.
 */
#include <gtest/gtest.h>

#include "KnownAnswers.h"
#include "StandardSecurityCheck.h"
#include "TestSupport.h"
#include "engine/encryption/EncryptionHelper.h"

// Test names and failure messages show the case by name instead of its bytes.
void PrintTo(const KnownAnswer& answer, std::ostream* stream) {
    *stream << answer.name;
}

namespace kestrel {
namespace {

using test::FromHex;
using test::ToHex;

// Runs its tests once for each entry of kKnownAnswers. SetUp leaves the helper started but outside
// any object, so a test enters the object itself or lets EncryptStreamInPieces do so.
class KnownAnswerTest : public testing::TestWithParam<KnownAnswer> {
protected:
    void SetUp() override {
        const KnownAnswer& answer = GetParam();
        // The version is kept as whole tenths, so 14 becomes 1.4; passwords and identifier are
        // hex, which allows bytes that are not text.
        helper_.StartEncryption(answer.versionTenths / 10.0, FromHex(answer.userPassword),
                                FromHex(answer.ownerPassword), answer.permissionFlags,
                                FromHex(answer.fileIdentifierPart));
    }

    // Writes the plain text through a stream of the known answer's object, in uneven pieces.
    std::string EncryptStreamInPieces() {
        const std::string plain = FromHex(kKnownAnswerPlain);
        test::MemoryWriter output;
        helper_.EnterObject(GetParam().objectNumber, GetParam().generation);
        {
            std::unique_ptr<IByteWriterWithPosition> stream = helper_.CreateEncryptionStream(output);
            EXPECT_NE(stream, nullptr);
            size_t offset = 0;
            // The pieces grow as 1, 4, 13, 40 and so on, so their ends fall at varied places
            // within the 16-byte blocks. The last one is cut to what is left.
            for (size_t piece = 1; offset < plain.size(); piece = piece * 3 + 1) {
                const size_t length = std::min(piece, plain.size() - offset);
                EXPECT_EQ(stream->Write(reinterpret_cast<const uint8_t*>(plain.data()) + offset, length),
                          length);
                offset += length;
            }
        }
        // The stream is already destroyed here, so its last block is in the output. Leaving
        // restores whatever object the caller had entered before.
        helper_.LeaveObject();
        return output.Bytes();
    }

    EncryptionHelper helper_;
};

TEST_P(KnownAnswerTest, DictionaryValuesMatch) {
    const KnownAnswer& answer = GetParam();
    const EncryptDictionaryValues values = helper_.DictionaryValues();
    EXPECT_EQ(values.V, answer.V);
    EXPECT_EQ(values.lengthBits, answer.lengthBits);
    EXPECT_EQ(values.R, answer.R);
    EXPECT_EQ(values.P, answer.P);
    EXPECT_EQ(values.aes, answer.aes);
    // O and U are raw bytes; hex keeps a failure message readable.
    EXPECT_EQ(ToHex(values.O), answer.O);
    EXPECT_EQ(ToHex(values.U), answer.U);
}

TEST_P(KnownAnswerTest, DocumentKeyMatches) {
    EXPECT_EQ(ToHex(helper_.DocumentKey()), GetParam().documentKey);
}

TEST_P(KnownAnswerTest, StringsUseTheObjectKey) {
    const KnownAnswer& answer = GetParam();
    const std::string plain = FromHex(kKnownAnswerPlain);
    helper_.EnterObject(answer.objectNumber, answer.generation);
    const std::string encrypted = helper_.EncryptStringBytes(plain);
    // AES output starts with a fresh vector and cannot be compared with a stored text, so it is
    // decrypted with the recorded object key and checked with its padding. RC4 is repeatable and
    // is compared directly.
    if (answer.aes) {
        const std::string decrypted = test::DecryptAesKeepingPadding(FromHex(answer.objectKey), encrypted);
        const size_t padding = 16 - plain.size() % 16;
        EXPECT_EQ(decrypted, plain + std::string(padding, static_cast<char>(padding)));
    } else {
        EXPECT_EQ(ToHex(encrypted), answer.rc4OfPlain);
    }
}

TEST_P(KnownAnswerTest, StreamsUseTheObjectKey) {
    const KnownAnswer& answer = GetParam();
    const std::string encrypted = EncryptStreamInPieces();
    const std::string plain = FromHex(kKnownAnswerPlain);
    if (answer.aes) {
        const std::string decrypted = test::DecryptAesKeepingPadding(FromHex(answer.objectKey), encrypted);
        // A plain text that already fills whole blocks still gets 16 bytes of padding, since the
        // remainder is then 0.
        const size_t padding = 16 - plain.size() % 16;
        EXPECT_EQ(decrypted, plain + std::string(padding, static_cast<char>(padding)));
    } else {
        EXPECT_EQ(ToHex(encrypted), answer.rc4OfPlain);
    }
}

TEST_P(KnownAnswerTest, SelfCheckOpensWithEitherPasswordAndDecrypts) {
    const KnownAnswer& answer = GetParam();
    const EncryptDictionaryValues values = helper_.DictionaryValues();
    const std::string fileIdentifier = FromHex(answer.fileIdentifierPart);
    const std::optional<std::string> userKey =
        AuthenticateUserPassword(values, FromHex(answer.userPassword), fileIdentifier);
    ASSERT_TRUE(userKey.has_value());
    EXPECT_EQ(ToHex(*userKey), answer.documentKey);
    // With no owner password recorded, the user password takes its place and must open the
    // document as owner too.
    const std::string ownerPassword =
        *answer.ownerPassword != '\0' ? FromHex(answer.ownerPassword) : FromHex(answer.userPassword);
    const std::optional<std::string> ownerKey =
        AuthenticateOwnerPassword(values, ownerPassword, fileIdentifier);
    ASSERT_TRUE(ownerKey.has_value());
    // Both passwords have to lead to the same document key, or one of them would open the file and
    // fail to decrypt it.
    EXPECT_EQ(*ownerKey, *userKey);

    const std::string plain = "(Title) \xFE\xFF text of object";
    helper_.EnterObject(answer.objectNumber, answer.generation);
    const std::string encrypted = helper_.EncryptStringBytes(plain);
    EXPECT_NE(encrypted, plain);
    // Here the padding is removed, unlike with DecryptAesKeepingPadding, so the result equals the
    // plain text for both ciphers.
    EXPECT_EQ(DecryptObjectBytes(values, *userKey, answer.objectNumber, answer.generation, encrypted), plain);
    // This enters the same object a second time, nested in the one above, and leaves it again.
    const std::string stream = EncryptStreamInPieces();
    EXPECT_EQ(DecryptObjectBytes(values, *userKey, answer.objectNumber, answer.generation, stream),
              FromHex(kKnownAnswerPlain));
}

TEST_P(KnownAnswerTest, SelfCheckRejectsAWrongPassword) {
    const KnownAnswer& answer = GetParam();
    const std::string fileIdentifier = FromHex(answer.fileIdentifierPart);
    const EncryptDictionaryValues values = helper_.DictionaryValues();
    EXPECT_FALSE(AuthenticateUserPassword(values, "not the password", fileIdentifier).has_value());
    EXPECT_FALSE(AuthenticateOwnerPassword(values, "not the password", fileIdentifier).has_value());
    // The password is right but the file identifier is not. The identifier goes into the key, so a
    // document whose ID changed can no longer be opened.
    EXPECT_FALSE(AuthenticateUserPassword(values, FromHex(answer.userPassword), std::string(16, '\0')));
}

INSTANTIATE_TEST_SUITE_P(AllFamilies, KnownAnswerTest, testing::ValuesIn(kKnownAnswers),
                         [](const testing::TestParamInfo<KnownAnswer>& parameter) {
                             // The name becomes part of the test name, so it must be unique and
                             // hold only letters, digits and underscores, as GoogleTest requires.
                             return parameter.param.name;
                         });

TEST(Passwords, OnlyTheFirst32BytesCount) {
    const std::string fileIdentifier(16, '\x5A');
    // Exactly 32 characters, as is owner32, so whatever is appended later lies just past the
    // limit.
    const std::string user32 = "0123456789abcdef0123456789ABCDEF";
    const std::string owner32 = "ownerownerownerownerownerowner!!";
    for (double version : {1.3, 1.5, 1.7}) {
        EncryptionHelper cut;
        EncryptionHelper longer;
        cut.StartEncryption(version, user32, owner32, 0x4, fileIdentifier);
        longer.StartEncryption(version, user32 + "tail", owner32 + "more tail", 0x4, fileIdentifier);
        // O depends on both passwords and U on the user password through the key, so the three
        // comparisons would show a tail that was not cut.
        EXPECT_EQ(cut.DictionaryValues().O, longer.DictionaryValues().O);
        EXPECT_EQ(cut.DictionaryValues().U, longer.DictionaryValues().U);
        EXPECT_EQ(cut.DocumentKey(), longer.DocumentKey());
    }
}

TEST(Passwords, AnEmptyOwnerPasswordStandsForTheUserPassword) {
    const std::string fileIdentifier(16, '\x01');
    EncryptionHelper emptyOwner;
    EncryptionHelper sameOwner;
    emptyOwner.StartEncryption(1.6, "user", "", 0x4, fileIdentifier);
    sameOwner.StartEncryption(1.6, "user", "user", 0x4, fileIdentifier);
    EXPECT_EQ(emptyOwner.DictionaryValues().O, sameOwner.DictionaryValues().O);
}

TEST(SelfCheck, RejectsMalformedValues) {
    EncryptionHelper helper;
    helper.StartEncryption(1.7, "user", "owner", 0x4, std::string(16, '\x02'));
    const EncryptDictionaryValues good = helper.DictionaryValues();
    // Six copies, with one field spoiled in each, so a rejection can only come from that field.
    // Password, key and text length are right throughout.
    std::vector<EncryptDictionaryValues> broken(6, good);
    broken[0].R = 1;
    broken[1].R = 5;
    // The standard handler allows 40 to 128 bits for these revisions; 20 lies below and 256 above.
    broken[2].lengthBits = 20;
    broken[3].lengthBits = 256;
    // O and U must be exactly 32 bytes: one entry is a byte short, the next a byte too long.
    broken[4].O.resize(31);
    broken[5].U += "x";
    for (const EncryptDictionaryValues& values : broken) {
        EXPECT_FALSE(AuthenticateUserPassword(values, "user", std::string(16, '\x02')).has_value());
        EXPECT_FALSE(
            DecryptObjectBytes(values, helper.DocumentKey(), 1, 0, std::string(32, 'x')).has_value());
    }
    // The values are good this time, but a 9-byte key does not fit the key length they state.
    EXPECT_FALSE(DecryptObjectBytes(good, "short key", 1, 0, std::string(32, 'x')).has_value());
}

TEST(SelfCheck, RejectsMalformedAesText) {
    EncryptionHelper helper;
    helper.StartEncryption(1.7, "", "", 0x4, std::string(16, '\x03'));
    const EncryptDictionaryValues values = helper.DictionaryValues();
    // Usable text has a vector and at least one block, in whole blocks: 0 and 16 are too short, 31
    // and 33 are not multiples of 16.
    for (size_t length : {0, 16, 31, 33}) {
        EXPECT_FALSE(
            DecryptObjectBytes(values, helper.DocumentKey(), 4, 0, std::string(length, 'x')).has_value())
            << length;
    }
    helper.EnterObject(4, 0);
    std::string encrypted = helper.EncryptStringBytes("sixteen bytes!!!");
    // 16 bytes of vector, 16 of text and a full block of padding, which puts index 31 at the end
    // of the text block.
    ASSERT_EQ(encrypted.size(), 48U);
    EXPECT_EQ(DecryptObjectBytes(values, helper.DocumentKey(), 4, 0, encrypted), "sixteen bytes!!!");
    // Flipping a bit of the block before the padding block turns the padding 16 into 17.
    encrypted[31] = static_cast<char>(encrypted[31] ^ 0x01);
    // CBC mixes the previous encrypted block into the next one, so the flipped bit turns up in the
    // last padding byte. No padding can be 17 long, so the text has to be refused.
    EXPECT_FALSE(DecryptObjectBytes(values, helper.DocumentKey(), 4, 0, encrypted).has_value());
}

} // namespace
} // namespace kestrel
