// Glyph unification: noisy copies of one letter end up identical and cleaner, and letters that differ by a
// bar, an opening or a serif keep their own bitmaps.
#include "GlyphUnifier.h"
#include "MaskArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>

namespace clusteringtest {
namespace {

using colourclustering::MaskBitmap;
using colourclustering::UnifyGlyphs;

using Shape = std::function<bool(int x, int y)>;

struct Letter {
    char name;
    int width, height;
    Shape inside;
};

// A round letter body: a superellipse ring whose sides run straight for a while, so openings in its
// side leave the box as it is.
bool Ring(int x, int y, int width, int height, double thickness) {
    const double a = width / 2.0, b = height / 2.0, dx = std::abs(x + 0.5 - a), dy = std::abs(y + 0.5 - b);
    const auto level = [&](double ra, double rb) { return std::pow(dx / ra, 4) + std::pow(dy / rb, 4); };
    return level(a, b) <= 1.0 && level(a - thickness, b - thickness) > 1.0;
}

constexpr int kRoundWidth = 30, kRoundHeight = 34, kStroke = 5;
constexpr int kMiddle = kRoundHeight / 2;

const std::vector<Letter>& Letters() {
    static const std::vector<Letter> letters = {
        {'o', kRoundWidth, kRoundHeight,
         [](int x, int y) { return Ring(x, y, kRoundWidth, kRoundHeight, kStroke); }},
        {'c', kRoundWidth, kRoundHeight,
         [](int x, int y) {
             return Ring(x, y, kRoundWidth, kRoundHeight, kStroke) &&
                    !(x > kRoundWidth / 2 && std::abs(y - kMiddle) <= 4);
         }},
        {'e', kRoundWidth, kRoundHeight,
         [](int x, int y) {
             const bool bar = std::abs(y - kMiddle) <= 2 && x > 2 && x < kRoundWidth - 3;
             const bool opening = x > kRoundWidth / 2 && y >= kMiddle + 4 && y <= kMiddle + 9;
             return (Ring(x, y, kRoundWidth, kRoundHeight, kStroke) || bar) && !opening;
         }},
        {'l', 20, 40,
         [](int x, int y) {
             const bool stem = x >= 8 && x <= 12, foot = y >= 36, topSerif = y <= 3 && x >= 3 && x <= 12;
             return stem || foot || topSerif;
         }},
        {'1', 20, 40,
         [](int x, int y) {
             const bool stem = x >= 8 && x <= 12, foot = y >= 36;
             const bool flag = y <= 9 && std::abs((x - 2) - (9 - y) * 6 / 9) <= 1;
             return stem || foot || flag;
         }},
    };
    return letters;
}

constexpr int kGap = 6, kCopies = 6;

struct Page {
    MaskBitmap mask;
    std::vector<std::pair<char, int>> copies; // letter and left edge
    int top = kGap;

    std::vector<uint8_t> BitmapAt(int left, const Letter& letter) const {
        std::vector<uint8_t> bits;
        for (int y = 0; y < letter.height; ++y) {
            for (int x = 0; x < letter.width; ++x) {
                bits.push_back(mask.At(left + x, top + y));
            }
        }
        return bits;
    }
};

// The letters in turn, kCopies times. Every copy has a share of its edge pixels worn away and a
// share of the pixels beside its edges added, as a grainy scan does; added pixels touch a kept one,
// so a copy stays one component in its own box.
Page NoisyPage(double flipShare, unsigned seed) {
    Page page;
    page.mask.height = 40 + 2 * kGap;
    for (const Letter& letter : Letters()) {
        page.mask.width += kCopies * (letter.width + kGap);
    }
    page.mask.width += kGap;
    page.mask.pixels.assign(static_cast<size_t>(page.mask.width) * page.mask.height, 0);
    std::mt19937 random(seed);
    std::bernoulli_distribution flip(flipShare);
    int left = kGap;
    for (int copy = 0; copy < kCopies; ++copy) {
        for (const Letter& letter : Letters()) {
            const auto at = [&](int x, int y) -> uint8_t& {
                return page.mask.pixels[static_cast<size_t>(page.top + y) * page.mask.width + left + x];
            };
            const auto inner = [&](int x, int y) {
                return x > 0 && y > 0 && x < letter.width - 1 && y < letter.height - 1;
            };
            const auto edge = [&](int x, int y) {
                const bool set = letter.inside(x, y);
                return letter.inside(x - 1, y) != set || letter.inside(x + 1, y) != set ||
                       letter.inside(x, y - 1) != set || letter.inside(x, y + 1) != set;
            };
            for (int y = 0; y < letter.height; ++y) {
                for (int x = 0; x < letter.width; ++x) {
                    const bool set = letter.inside(x, y);
                    at(x, y) = set && !(inner(x, y) && edge(x, y) && flip(random));
                }
            }
            for (int y = 1; y < letter.height - 1; ++y) {
                for (int x = 1; x < letter.width - 1; ++x) {
                    const bool besideKept = letter.inside(x - 1, y) && at(x - 1, y) != 0;
                    if (!letter.inside(x, y) && besideKept && flip(random)) {
                        at(x, y) = 1;
                    }
                }
            }
            page.copies.emplace_back(letter.name, left);
            left += letter.width + kGap;
        }
    }
    return page;
}

const Letter& LetterNamed(char name) {
    for (const Letter& letter : Letters()) {
        if (letter.name == name) {
            return letter;
        }
    }
    throw std::invalid_argument("no such letter");
}

std::vector<uint8_t> CleanBitmap(const Letter& letter) {
    std::vector<uint8_t> bits;
    for (int y = 0; y < letter.height; ++y) {
        for (int x = 0; x < letter.width; ++x) {
            bits.push_back(letter.inside(x, y) ? 1 : 0);
        }
    }
    return bits;
}

size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        count += a[i] != b[i];
    }
    return count;
}

class NoisyLetters : public ::testing::TestWithParam<double> {};

// A copy either keeps its own pixels or takes the one bitmap that most copies of its own letter now
// share: the pixels most of them had, which lie closer to the clean letter than the first copy does
// and closer to it than to any other letter of the same box.
TEST_P(NoisyLetters, CopiesShareTheMajorityBitmapOfTheirOwnLetterOnly) {
    Page page = NoisyPage(GetParam(), 11);
    const Page before = page;
    UnifyGlyphs(page.mask);
    std::map<char, std::map<std::vector<uint8_t>, size_t>> bitmapsOf;
    std::map<char, std::vector<uint8_t>> firstCopy;
    for (const auto& [name, left] : page.copies) {
        ++bitmapsOf[name][page.BitmapAt(left, LetterNamed(name))];
        firstCopy.emplace(name, before.BitmapAt(left, LetterNamed(name)));
    }
    ASSERT_EQ(bitmapsOf.size(), Letters().size());
    size_t unified = 0;
    std::map<char, std::vector<uint8_t>> shared;
    for (const auto& [name, counts] : bitmapsOf) {
        const auto most = std::max_element(counts.begin(), counts.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        shared[name] = most->first;
        unified += most->second;
        const Letter& letter = LetterNamed(name);
        const std::vector<uint8_t> clean = CleanBitmap(letter);
        const size_t sharedOff = Differing(most->first, clean);
        EXPECT_LE(sharedOff, Differing(firstCopy[name], clean)) << name;
        if (GetParam() > 0) {
            EXPECT_LT(sharedOff, Differing(firstCopy[name], clean)) << name << ": the majority is cleaner";
        }
        for (const Letter& other : Letters()) {
            if (other.name != name && other.width == letter.width && other.height == letter.height) {
                EXPECT_LT(sharedOff, Differing(most->first, CleanBitmap(other)))
                    << name << " near " << other.name;
            }
        }
    }
    for (const auto& [name, left] : page.copies) {
        const Letter& letter = LetterNamed(name);
        const std::vector<uint8_t> after = page.BitmapAt(left, letter);
        if (after != shared[name]) {
            EXPECT_EQ(after, before.BitmapAt(left, letter)) << name << " at " << left << " changed";
        }
    }
    EXPECT_GE(unified * 10, page.copies.size() * 8);
    // Nothing outside the glyphs changes.
    for (int y = 0; y < page.mask.height; ++y) {
        for (int x = 0; x < page.mask.width; ++x) {
            if (y < page.top || y >= page.top + 40) {
                ASSERT_EQ(page.mask.At(x, y), 0);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EdgeNoise, NoisyLetters, ::testing::Values(0.0, 0.05, 0.1));

// Shapes that differ by more than an edge pixel stay apart even in the same box: a bar added inside,
// an opening in a side.
TEST(GlyphUnifier, DifferentShapesInOneBoxStayApart) {
    const std::vector<std::string> art = {
        "..........................", ".######..######..######...", ".#....#..#....#..#....#...",
        ".#....#..#....#..#........", ".#....#..######..#........", ".#....#..#....#..#........",
        ".#....#..#....#..#....#...", ".#....#..#....#..#....#...", ".######..######..######...",
        "..........................",
    };
    MaskBitmap mask = MaskFromArt(art);
    UnifyGlyphs(mask);
    EXPECT_EQ(ArtFromMask(mask), art);
}

TEST(GlyphUnifier, EmptyMaskStaysEmpty) {
    MaskBitmap mask;
    UnifyGlyphs(mask);
    EXPECT_TRUE(mask.pixels.empty());
}

} // namespace
} // namespace clusteringtest
