/*
 * Pins down how permission flags and the PDF version turn into the numbers of the Encrypt
 * dictionary. One table feeds PermissionValue directly, the other runs a whole StartEncryption and
 * reads the dictionary values and key back from the helper, and a last test gives the chooser
 * versions that no document has.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/encryption/EncryptionHelper.h"
#include "engine/encryption/SecurityParameters.h"

namespace kestrel {
namespace {

struct PermissionCase {
    uint32_t flags;
    int32_t P;
};

// With no flags the value is 0xFFFFF0C0, which is -3904. Flag 0x1 falls on a cleared low bit and
// changes nothing, 0x804 gives 0xFFFFF8C4 or -1852, and the top bit is set already.
const PermissionCase kPermissionCases[] = {
    {0x0, -3904},  {0x1, -3904}, {0x4, -3900},     {0x804, -1852},
    {0x3C, -3844}, {0xF3C, -4},  {0xFFFFFFFF, -4}, {0x80000000, -3904},
};

TEST(PermissionValue, ClearsTheLowBitsAndSetsTheReservedOnes) {
    for (const PermissionCase& testCase : kPermissionCases) {
        EXPECT_EQ(PermissionValue(testCase.flags), testCase.P) << std::hex << testCase.flags;
    }
}

struct VersionCase {
    int versionTenths;
    uint32_t flags;
    int V, lengthBits, R;
    bool aes;
};

// Below 1.4 the flags choose the revision: any one of 0x100, 0x200, 0x400 and 0x800 is enough for
// 3, while 0x4 stays at 2. From 1.4 on the flags do not matter here, and 1.6 brings AES.
const VersionCase kVersionCases[] = {
    {10, 0x4, 1, 0, 2, false},   {13, 0x4, 1, 0, 2, false},   {13, 0x0, 1, 0, 2, false},
    {13, 0x804, 1, 0, 3, false}, {12, 0x100, 1, 0, 3, false}, {13, 0x200, 1, 0, 3, false},
    {13, 0x400, 1, 0, 3, false}, {13, 0x800, 1, 0, 3, false}, {14, 0x4, 2, 128, 3, false},
    {15, 0x0, 2, 128, 3, false}, {16, 0x4, 4, 128, 4, true},  {17, 0x804, 4, 128, 4, true},
    {20, 0x0, 4, 128, 4, true},
};

TEST(SecurityParameters, FollowThePdfVersion) {
    for (const VersionCase& testCase : kVersionCases) {
        EncryptionHelper helper;
        // The engine passes its version in tenths divided by ten; that division must land on the same side.
        helper.StartEncryption(testCase.versionTenths / 10.0, "user", "owner", testCase.flags,
                               std::string(16, '\x11'));
        const EncryptDictionaryValues values = helper.DictionaryValues();
        SCOPED_TRACE(testCase.versionTenths);
        EXPECT_EQ(values.V, testCase.V);
        EXPECT_EQ(values.lengthBits, testCase.lengthBits);
        EXPECT_EQ(values.R, testCase.R);
        EXPECT_EQ(values.aes, testCase.aes);
        // A length of 0 bits stands for the 40-bit key, 5 bytes; the other rows have 128 bits, 16
        // bytes.
        EXPECT_EQ(helper.DocumentKey().size(), testCase.lengthBits == 0 ? 5U : 16U);
        EXPECT_EQ(values.O.size(), 32U);
        EXPECT_EQ(values.U.size(), 32U);
    }
}

TEST(SecurityParameters, OddVersionValuesStillChooseAMethod) {
    // NaN compares false with every bound, so the outcome depends on which way round a version
    // test is written; the oldest method is expected.
    EXPECT_EQ(ChooseSecurityParameters(std::nan(""), 0).V, 1);
    EXPECT_EQ(ChooseSecurityParameters(-3.0, 0).V, 1);
    // This value is far outside the range of int, where a plain conversion would be undefined.
    EXPECT_EQ(ChooseSecurityParameters(1e300, 0).V, 4);
}

} // namespace
} // namespace kestrel
