/*
 * Checks when EncryptionHelper encrypts and which key it uses. Encryption takes effect only after
 * StartEncryption, inside an entered object and with no suspension open; otherwise strings come
 * back unchanged and no stream is created. The tests walk through those states, through nested
 * objects and a restart, and then check RC4 output and failing targets. Calls to enter and leave,
 * and to suspend and resume, are meant to be paired, but surplus ones must do no harm.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/encryption/EncryptionHelper.h"
#include "engine/encryption/StandardSecurityKeys.h"

namespace kestrel {
namespace {

const std::string kFileIdentifier(16, '\x42');

TEST(EncryptionHelperState, DoesNothingUntilStarted) {
    EncryptionHelper helper;
    helper.EnterObject(1, 0);
    EXPECT_FALSE(helper.IsEncrypting());
    EXPECT_FALSE(helper.ShouldEncrypt());
    EXPECT_EQ(helper.EncryptStringBytes("plain"), "plain");
    test::MemoryWriter output;
    // A null stream tells the caller to write straight to the target, so it has to be tested
    // before use.
    EXPECT_EQ(helper.CreateEncryptionStream(output), nullptr);
    EXPECT_EQ(helper.DictionaryValues().V, 0);
    EXPECT_TRUE(helper.DocumentKey().empty());
}

TEST(EncryptionHelperState, EncryptsOnlyInsideObjectsAndWhenNotSuspended) {
    EncryptionHelper helper;
    helper.StartEncryption(1.5, "user", "owner", 0x4, kFileIdentifier);
    test::MemoryWriter output;
    EXPECT_TRUE(helper.IsEncrypting());
    EXPECT_FALSE(helper.ShouldEncrypt()); // the trailer is outside any object
    EXPECT_EQ(helper.EncryptStringBytes("id"), "id");

    helper.EnterObject(3, 0);
    EXPECT_TRUE(helper.ShouldEncrypt());
    EXPECT_NE(helper.CreateEncryptionStream(output), nullptr);
    helper.SuspendStringEncryption();
    // Suspensions are counted: after two of them, one resume still leaves encryption off.
    helper.SuspendStringEncryption();
    helper.ResumeStringEncryption();
    EXPECT_FALSE(helper.ShouldEncrypt());
    EXPECT_EQ(helper.EncryptStringBytes("in a stream"), "in a stream");
    // Despite the method's name, suspension also stops streams from being encrypted.
    EXPECT_EQ(helper.CreateEncryptionStream(output), nullptr);
    helper.ResumeStringEncryption();
    EXPECT_TRUE(helper.ShouldEncrypt());
    helper.LeaveObject();
    EXPECT_FALSE(helper.ShouldEncrypt());
}

TEST(EncryptionHelperState, SurplusResumesAndLeavesAreHarmless) {
    EncryptionHelper helper;
    helper.StartEncryption(1.5, "user", "owner", 0x4, kFileIdentifier);
    // Neither call has a partner. If they pushed a counter or stack below empty, the object
    // entered next would not be encrypted.
    helper.ResumeStringEncryption();
    helper.LeaveObject();
    helper.EnterObject(3, 0);
    EXPECT_TRUE(helper.ShouldEncrypt());
}

TEST(EncryptionHelperState, NestedObjectsRestoreTheOuterKey) {
    EncryptionHelper helper;
    // Version 1.4 uses RC4, which has no random vector. Equal text under an equal key gives equal
    // bytes, so comparing the output compares the keys; with AES two results would differ anyway.
    helper.StartEncryption(1.4, "user", "owner", 0x4, kFileIdentifier);
    helper.EnterObject(5, 0);
    const std::string outer = helper.EncryptStringBytes("same text");
    helper.EnterObject(6, 0);
    const std::string inner = helper.EncryptStringBytes("same text");
    helper.LeaveObject();
    EXPECT_NE(inner, outer);
    // Leaving object 6 must bring back the key of object 5, not just drop the current one.
    EXPECT_EQ(helper.EncryptStringBytes("same text"), outer);
}

TEST(EncryptionHelperState, KeysEnteredWhileSuspendedAreLeftAgain) {
    EncryptionHelper helper;
    helper.StartEncryption(1.4, "user", "owner", 0x4, kFileIdentifier);
    helper.EnterObject(5, 0);
    const std::string outer = helper.EncryptStringBytes("text");
    helper.SuspendStringEncryption();
    // Entering must be recorded even while suspended. Otherwise the leave that follows would
    // remove object 5, and the last check would get plain text.
    helper.EnterObject(6, 0);
    helper.LeaveObject();
    helper.ResumeStringEncryption();
    EXPECT_EQ(helper.EncryptStringBytes("text"), outer);
}

TEST(EncryptionHelperState, StartingAgainForgetsTheOldDocument) {
    EncryptionHelper helper;
    helper.StartEncryption(1.7, "first", "", 0x4, kFileIdentifier);
    helper.EnterObject(1, 0);
    helper.SuspendStringEncryption();
    helper.StartEncryption(1.3, "second", "", 0x4, kFileIdentifier);
    EXPECT_FALSE(helper.ShouldEncrypt());
    // V is 1 for version 1.3, so the values of the first start, with version 1.7, are gone.
    EXPECT_EQ(helper.DictionaryValues().V, 1);
    EXPECT_EQ(helper.FileIdentifierPart(), kFileIdentifier);
}

TEST(EncryptionHelperState, Rc4StreamsAreRc4OfTheDataWithTheObjectKey) {
    EncryptionHelper helper;
    helper.StartEncryption(1.4, "user", "owner", 0x4, kFileIdentifier);
    // A generation other than 0 makes sure that it reaches the key in both paths.
    helper.EnterObject(9, 2);
    test::MemoryWriter output;
    const std::string data(10000, 'q'); // more than one internal chunk
    {
        auto stream = helper.CreateEncryptionStream(output);
        EXPECT_EQ(stream->Write(reinterpret_cast<const uint8_t*>(data.data()), data.size()), data.size());
        // The position counts the bytes accepted so far; RC4 keeps the length, so it equals the
        // plain size.
        EXPECT_EQ(stream->Position(), 10000);
    }
    // String encryption serves as the reference: RC4 starts afresh with the object key for both,
    // so the bytes must agree even across chunks.
    EXPECT_EQ(output.Bytes(), helper.EncryptStringBytes(data));
    EXPECT_EQ(output.Bytes().size(), data.size());
}

TEST(EncryptionHelperState, AStreamIntoAFullTargetReportsFailure) {
    // One version for RC4 and one for AES, as they take different paths to the target.
    for (double version : {1.4, 1.7}) {
        EncryptionHelper helper;
        helper.StartEncryption(version, "user", "owner", 0x4, kFileIdentifier);
        helper.EnterObject(9, 0);
        test::LimitedWriter output(20);
        auto stream = helper.CreateEncryptionStream(output);
        auto* encryptionStream = dynamic_cast<EncryptionStream*>(stream.get());
        ASSERT_NE(encryptionStream, nullptr);
        const std::string data(5000, 'z');
        EXPECT_LT(stream->Write(reinterpret_cast<const uint8_t*>(data.data()), data.size()), data.size());
        // A failure is lasting: once the target has refused data, later writes accept nothing and
        // Finish reports false.
        EXPECT_EQ(stream->Write(reinterpret_cast<const uint8_t*>(data.data()), data.size()), 0U);
        EXPECT_FALSE(encryptionStream->Finish());
    }
}

} // namespace
} // namespace kestrel
