/*
 * Checks MD5 against published digests, then checks that hashing in pieces gives the same digest
 * as hashing at once.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/encryption/Md5.h"

namespace kestrel {
namespace {

struct Md5Case {
    const char* message;
    // In capital hex digits, because it is compared as text with the output of ToHex.
    const char* digest;
};

// The test suite of RFC 1321.
const Md5Case kRfc1321Cases[] = {
    {"", "D41D8CD98F00B204E9800998ECF8427E"},
    {"a", "0CC175B9C0F1B6A831C399E269772661"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57EDF4A22BE3C955AC49DA2E2107B67A"},
};

TEST(Md5, MatchesTheReferenceDigests) {
    for (const Md5Case& testCase : kRfc1321Cases) {
        EXPECT_EQ(test::ToHex(Md5(testCase.message)), testCase.digest) << testCase.message;
    }
}

TEST(Md5, HashingInPiecesEqualsHashingAtOnce) {
    const std::string whole =
        "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
    Md5Hasher hasher;
    // The 80 characters arrive as 3, 61 and 16: the second piece completes the first 64-byte block
    // exactly, and the third begins a new one.
    hasher.Update(whole.substr(0, 3)).Update(whole.substr(3, 61)).Update(whole.substr(64));
    EXPECT_EQ(hasher.Digest(), Md5(whole));
}

} // namespace
} // namespace kestrel
