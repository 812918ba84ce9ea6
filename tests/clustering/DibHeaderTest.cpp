// Hostile and malformed bitmaps give an error code and no callback, never a crash.
#include "TestScenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

namespace clusteringtest {
namespace {

// Writes the value in little-endian order, as bitmap headers store it: 257 becomes 01 01 00 00.
// The buffer must already hold at + 4 bytes, since nothing is grown here.
void PutU32(std::vector<uint8_t>& dib, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        dib[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void PutU16(std::vector<uint8_t>& dib, size_t at, uint16_t value) {
    dib[at] = static_cast<uint8_t>(value);
    dib[at + 1] = static_cast<uint8_t>(value >> 8);
}

// A valid 24-bit 8 x 8 bitmap to damage.
std::vector<uint8_t> SmallDib() {
    ScanCanvas canvas(8, 8, {255, 255, 255});
    canvas.FillRect({2, 2, 3, 3}, {0, 0, 0});
    return canvas.ToDib(24);
}

// One way to break the small bitmap: damage edits the bytes in place and may also shorten them,
// and expected is the exact code the compressor must return.
struct HostileCase {
    std::string name;
    std::function<void(std::vector<uint8_t>&)> damage;
    int32_t expected;
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in its messages
// instead of a dump of the struct's bytes.
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileHeaderTest : public ::testing::TestWithParam<HostileCase> {};

// Each case damages a fresh bitmap, so no damage carries over. Checking the exact code shows which
// test refused the input, and the empty layer list shows that nothing was delivered before the
// refusal.
TEST_P(HostileHeaderTest, IsRefusedWithItsCode) {
    std::vector<uint8_t> dib = SmallDib();
    GetParam().damage(dib);
    LayerCollector collector;
    EXPECT_EQ(collector.Run(RealCompressor(), dib), GetParam().expected);
    EXPECT_TRUE(collector.Layers().empty());
}

// Offsets are those of the 40-byte BITMAPINFOHEADER: 0 header size, 4 width, 8 height, 12 planes,
// 14 bits per pixel, 16 compression, 32 palette entries used. Untouched fields keep their valid
// values, so a case fails for its own reason. The undamaged pixels are 8 rows of 24 bytes.
const HostileCase kHostileCases[] = {
    {"HeaderSize12", [](auto& d) { PutU32(d, 0, 12); }, COLORCLUSTERING_ERR_UNSUPPORTED},
    {"HeaderSize124", [](auto& d) { PutU32(d, 0, 124); }, COLORCLUSTERING_ERR_UNSUPPORTED},
    {"TwoPlanes", [](auto& d) { PutU16(d, 12, 2); }, COLORCLUSTERING_ERR_UNSUPPORTED},
    {"RunLengthCompressed", [](auto& d) { PutU32(d, 16, 1); }, COLORCLUSTERING_ERR_UNSUPPORTED},
    {"Bitfields", [](auto& d) { PutU32(d, 16, 3); }, COLORCLUSTERING_ERR_UNSUPPORTED},
    {"SixteenBits", [](auto& d) { PutU16(d, 14, 16); }, COLORCLUSTERING_ERR_UNSUPPORTED},
    {"ZeroBits", [](auto& d) { PutU16(d, 14, 0); }, COLORCLUSTERING_ERR_UNSUPPORTED},
    {"TwoBits", [](auto& d) { PutU16(d, 14, 2); }, COLORCLUSTERING_ERR_UNSUPPORTED},
    {"HugeOptionalPalette", [](auto& d) { PutU32(d, 32, 0xFFFFFFFFu); }, COLORCLUSTERING_ERR_UNSUPPORTED},
    {"IndexedPaletteTooLarge",
     [](auto& d) {
         // An 8-bit index reaches 256 entries, so 257 is the first count that is too large.
         PutU16(d, 14, 8);
         PutU32(d, 32, 257);
     },
     COLORCLUSTERING_ERR_UNSUPPORTED},
    {"ZeroWidth", [](auto& d) { PutU32(d, 4, 0); }, COLORCLUSTERING_ERR_TOO_LARGE},
    {"NegativeWidth", [](auto& d) { PutU32(d, 4, static_cast<uint32_t>(-8)); },
     COLORCLUSTERING_ERR_TOO_LARGE},
    {"ZeroHeight", [](auto& d) { PutU32(d, 8, 0); }, COLORCLUSTERING_ERR_TOO_LARGE},
    {"MostNegativeHeight", [](auto& d) { PutU32(d, 8, 0x80000000u); }, COLORCLUSTERING_ERR_TOO_LARGE},
    {"WidthAboveSideLimit", [](auto& d) { PutU32(d, 4, 100001); }, COLORCLUSTERING_ERR_TOO_LARGE},
    {"AreaAboveLimit",
     [](auto& d) {
         // Each side is within the limit, as the 100000-wide case below shows by getting as far as
         // the data check; it is the product, 400 million pixels, that is refused.
         PutU32(d, 4, 20000);
         PutU32(d, 8, 20000);
     },
     COLORCLUSTERING_ERR_TOO_LARGE},
    {"LargeHeaderTinyData",
     [](auto& d) {
         // 100 million pixels pass the size limits, so the refusal has to come from comparing the
         // 300,000,000 bytes needed at 24 bits with the few that are there.
         PutU32(d, 4, 10000);
         PutU32(d, 8, 10000);
     },
     COLORCLUSTERING_ERR_TRUNCATED},
    {"MaximumWidthOneRowMissing", [](auto& d) { PutU32(d, 4, 100000); }, COLORCLUSTERING_ERR_TRUNCATED},
    {"LastRowCut", [](auto& d) { d.resize(d.size() - 25); }, COLORCLUSTERING_ERR_TRUNCATED},
    {"PaletteRunsPastEnd",
     [](auto& d) {
         // 256 entries of 4 bytes are a legal palette, but its 1024 bytes do not fit in the 192
         // that follow the header.
         PutU16(d, 14, 8);
         PutU32(d, 32, 256);
     },
     COLORCLUSTERING_ERR_TRUNCATED},
    {"HeaderOnly", [](auto& d) { d.resize(40); }, COLORCLUSTERING_ERR_TRUNCATED},
    {"ShorterThanHeader", [](auto& d) { d.resize(39); }, COLORCLUSTERING_ERR_ARGUMENT},
    {"Empty", [](auto& d) { d.clear(); }, COLORCLUSTERING_ERR_ARGUMENT},
};

INSTANTIATE_TEST_SUITE_P(Damaged, HostileHeaderTest, ::testing::ValuesIn(kHostileCases),
                         [](const auto& test) { return test.param.name; });

// Counterpart of LastRowCut: there 25 bytes go, a full row and one byte more, so pixels are lost.
// Here every pixel is still present.
TEST(DibIntakeTest, MissingPaddingOfTheLastRowIsAccepted) {
    ScanCanvas canvas(7, 5, {255, 255, 255});
    std::vector<uint8_t> dib = canvas.ToDib(24);
    dib.resize(dib.size() - 3); // rows of 21 bytes padded to 24: the last row's padding is dropped
    LayerCollector collector;
    EXPECT_EQ(collector.Run(RealCompressor(), dib), 0);
}

TEST(DibIntakeTest, IndexBeyondAShortPaletteReadsAsBlack) {
    ScanCanvas canvas(16, 16, {255, 255, 255});
    std::vector<uint8_t> dib = canvas.ToDib(8);
    // Keep two palette entries (black, white) and point every pixel at entry 1 except a block at 200.
    const uint8_t palette[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    // Header, two palette entries and one byte per pixel: 40 + 8 + 256 = 304 bytes. The fill value
    // 1 makes every pixel white until the block is written.
    std::vector<uint8_t> rebuilt(40 + sizeof palette + 16 * 16, 1);
    std::copy(dib.begin(), dib.begin() + 40, rebuilt.begin());
    std::copy(palette, palette + sizeof palette, rebuilt.begin() + 40);
    // With two entries declared, the pixels start at byte 48 and index 200 lies beyond the
    // palette.
    PutU32(rebuilt, 32, 2);
    for (int y = 4; y < 10; ++y) {
        // Rows of 16 bytes need no padding, so y * 16 finds the row. Rows 4 to 9 and columns 4 to
        // 9 form the 6 x 6 block that must come back as the only foreground mask.
        std::memset(&rebuilt[40 + sizeof palette + y * 16 + 4], 200, 6);
    }
    LayerCollector collector;
    ASSERT_EQ(collector.Run(RealCompressor(), rebuilt, 50, 0), 0);
    ASSERT_EQ(collector.Foreground().size(), 1u);
    const CapturedLayer& mask = *collector.Foreground()[0];
    EXPECT_EQ(mask.width, 6);
    EXPECT_EQ(mask.height, 6);
    EXPECT_EQ(mask.r + mask.g + mask.b, 0);
}

// Calls the export directly, so that the test picks the pointers and the length itself. Bad
// arguments must give a code without the data being read.
TEST(DibIntakeTest, NullArgumentsAreRefused) {
    const std::vector<uint8_t> dib = SmallDib();
    LayerCollector collector;
    EXPECT_EQ(RealCompressor().cluster(nullptr, 100, &collector, nullptr, 50, 50),
              COLORCLUSTERING_ERR_ARGUMENT);
    EXPECT_EQ(
        RealCompressor().cluster(dib.data(), static_cast<int32_t>(dib.size()), nullptr, nullptr, 50, 50),
        COLORCLUSTERING_ERR_ARGUMENT);
    EXPECT_EQ(RealCompressor().cluster(dib.data(), -1, nullptr, nullptr, 50, 50),
              COLORCLUSTERING_ERR_ARGUMENT);
}

} // namespace
} // namespace clusteringtest
