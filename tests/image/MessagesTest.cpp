// What the library says about its input: the reason of a failure, the damage it got over.
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace kimgtest {
namespace {

// The comparison covers only as many characters as the lead has, so a text shorter than the lead
// does not match. An empty lead matches any text, which means a table row with an empty message is
// really tested by its return code.
bool startsWith(const std::string& text, const std::string& lead) {
    return text.compare(0, lead.size(), lead) == 0;
}

// Loads the file through the multi-image entry point and keeps just the code. The delivered
// pictures go into a local collector and are dropped on return; the message stays behind for
// kimgLastMessage, so it has to be read before the next library call.
int loadCode(const Bytes& file) {
    Collector collector;
    return loadMultiImageFromMem(file.data(), file.size(), &collector, nullptr, collect, nullptr, nullptr);
}

TEST(Messages, FailuresNameTheFormatAndTheReason) {
    const Bytes jpeg = makeJpeg(gradientBgr(40, 30), 40, 30, JpegKind::baseline);
    Bytes arithmetic = jpeg;
    // The search starts behind the two bytes of the start-of-image marker. FF C0 opens a baseline
    // frame, FF C9 an arithmetic-coded one; the rest of the frame header is left alone, so the
    // coding is the one thing to refuse.
    for (size_t i = 2; i + 1 < arithmetic.size(); ++i)
        if (arithmetic[i] == 0xFF && arithmetic[i + 1] == 0xC0) {
            arithmetic[i + 1] = 0xC9;
            break;
        }
    Bytes wide = makePng(1, 1, 8, 0, {Bytes{0}});
    // The width starts at offset 16, after the 8-byte signature, the 4-byte chunk length and the
    // 4-byte chunk type. Changing its top byte turns 1 into 2130706433, the number in the expected
    // message. The chunk's checksum is not recomputed here.
    wide[16] = 0x7F; // the IHDR width: 0x7F000001
    struct Case {
        const char* what;
        Bytes file;
        int code;
        // Compared as a lead, so the GIF row can settle for the format's name and leave the reason
        // open.
        const char* message;
    };
    const Case cases[] = {
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, KIMG_ERR_UNSUPPORTED, "unknown image format"},
        {"arithmetic JPEG", arithmetic, KIMG_ERR_UNSUPPORTED, "JPEG: arithmetic coding is not supported"},
        {"JPEG headers cut", Bytes(jpeg.begin(), jpeg.begin() + 30), KIMG_ERR_CORRUPT,
         "JPEG: the data ends inside the headers"},
        {"huge PNG", wide, KIMG_ERR_TOO_LARGE, "PNG: 2130706433 x 1 pixels, over the pixel limit"},
        {"GIF signature only", Bytes{'G', 'I', 'F', '8', '9', 'a'}, KIMG_ERR_CORRUPT, "GIF: "},
    };
    for (const Case& c : cases) {
        // The load comes first because the next line reads the message it leaves. Neither check
        // stops the loop, so one wrong row does not hide the others.
        EXPECT_EQ(loadCode(c.file), c.code) << c.what;
        EXPECT_TRUE(startsWith(kimgLastMessage(), c.message)) << c.what << ": " << kimgLastMessage();
    }
    // The table ends with a failing file, so an empty message here shows that a successful call
    // clears what the failure before it left.
    const Bytes fine = makePng(1, 1, 8, 0, {Bytes{0}});
    EXPECT_EQ(loadCode(fine), KIMG_OK);
    EXPECT_STREQ(kimgLastMessage(), "") << "a clean call says nothing";
}

TEST(Messages, ACutJpegIsNoJpegToEmbedButDecodesWithANote) {
    const Bytes jpeg = makeJpeg(gradientBgr(64, 64), 64, 64, JpegKind::progressive);
    int width = 0;
    EXPECT_EQ(GetJPEGMetaData(jpeg.data(), jpeg.size(), &width, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    Bytes trailing = jpeg;
    // These zeros follow the end-of-image marker, so the picture itself is still whole.
    trailing.insert(trailing.end(), 64, 0);
    EXPECT_EQ(GetJPEGMetaData(trailing.data(), trailing.size(), nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr),
              0)
        << "bytes after the end-of-image marker do no harm";
    // The first length drops just the two bytes of the end-of-image marker; the others lose a
    // quarter and half of the file. For each, embedding is refused while loading succeeds with a
    // note.
    for (size_t keep : {jpeg.size() - 2, jpeg.size() * 3 / 4, jpeg.size() / 2}) {
        const Bytes cut(jpeg.begin(), jpeg.begin() + long(keep));
        EXPECT_EQ(
            GetJPEGMetaData(cut.data(), cut.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            KIMG_ERR_CORRUPT)
            << keep;
        // Has to be read before loadCode, which replaces the message with its own.
        EXPECT_STREQ(kimgLastMessage(), "JPEG: the data ends before its end-of-image marker");
        EXPECT_EQ(loadCode(cut), KIMG_OK) << keep;
        EXPECT_TRUE(startsWith(kimgLastMessage(), "JPEG: damaged data decoded as far as it goes")) << keep;
    }
    // Damaged coded data that still ends properly: libjpeg complains, so readers of the PDF would.
    const Bytes baseline = makeJpeg(gradientBgr(64, 64), 64, 64, JpegKind::baseline);
    // Stops at FF DA, the start-of-scan marker. The coded data begins behind that marker's
    // segment.
    size_t scan = 0;
    while (scan + 1 < baseline.size() && !(baseline[scan] == 0xFF && baseline[scan + 1] == 0xDA))
        ++scan;
    Bytes damaged = baseline;
    // A scan header for three components takes 14 bytes with its marker, so an offset of 20 lies
    // inside the coded data. The loop skips a byte that is FF, one that follows FF, and C3, which
    // would become FF when its bits are flipped with 3C. The markers therefore stay as they were
    // and only decoding can reveal the damage.
    for (size_t i = scan + 20; i < scan + 60 && i + 2 < baseline.size(); ++i) // no marker made or broken
        if (damaged[i] != 0xFF && damaged[i - 1] != 0xFF && (damaged[i] ^ 0x3C) != 0xFF)
            damaged[i] = uint8_t(damaged[i] ^ 0x3C);
    EXPECT_EQ(
        GetJPEGMetaData(damaged.data(), damaged.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        KIMG_ERR_CORRUPT);
    EXPECT_TRUE(startsWith(kimgLastMessage(), "JPEG: damaged coded data (")) << kimgLastMessage();
}

// Where the markers after the first scan are, in file order.
std::vector<size_t> markersInData(const Bytes& jpeg, uint8_t low, uint8_t high) {
    std::vector<size_t> found;
    // Starting at the scan keeps equal byte pairs in the tables before it out of the result.
    // Without a scan the index stops at the last byte and nothing is found.
    size_t scan = 0;
    while (scan + 1 < jpeg.size() && !(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA))
        ++scan;
    for (size_t i = scan; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] >= low && jpeg[i + 1] <= high)
            found.push_back(i);
    return found;
}

// The check of a JPEG to embed reads its markers only: what breaks them is found at once, damage
// inside the coded data only by decoding it (GetJPEGMetaData).
TEST(Messages, AJpegToEmbedHasItsMarkersInOrder) {
    const Bytes jpeg = makeJpeg(gradientBgr(64, 64), 64, 64, JpegKind::restarts);
    const std::vector<size_t> restarts = markersInData(jpeg, 0xD0, 0xD7);
    ASSERT_EQ(restarts.size(), 3u) << "a restart marker after each of the first three rows of MCUs";
    Bytes swapped = jpeg;
    // Exchanging the second bytes puts restart marker 1 first, where 0 is due.
    std::swap(swapped[restarts[0] + 1], swapped[restarts[1] + 1]);
    Bytes lost = jpeg;
    // FF 00 stands for a plain FF in coded data, so the next marker met is number 2 while 1 is
    // still due.
    lost[restarts[1] + 1] = 0x00; // now a stuffed byte
    Bytes stray = jpeg;
    stray[restarts[2] + 1] = 0x3C;
    Bytes coded = jpeg; // the coded data changed between the markers
    // The range stays clear of both restart markers, and the three conditions keep FF bytes from
    // appearing or vanishing. The structure check must then accept the file and the decoding one
    // refuse it.
    for (size_t i = restarts[0] + 4; i < restarts[1] - 2; ++i)
        if (coded[i] != 0xFF && coded[i - 1] != 0xFF && (coded[i] ^ 0x3C) != 0xFF)
            coded[i] = uint8_t(coded[i] ^ 0x3C);
    struct Case {
        const char* what;
        Bytes file;
        const char* structure; // CheckJPEGStructure's message, empty when it takes the file
        const char* decoded;   // GetJPEGMetaData's message leads with this
    };
    const Case cases[] = {
        {"whole", jpeg, "", ""},
        {"restart markers swapped", swapped, "JPEG: restart marker 1 where 0 is due",
         "JPEG: restart marker 1"},
        {"a restart marker lost", lost, "JPEG: restart marker 2 where 1 is due", "JPEG: restart marker 2"},
        {"a stray marker", stray, "JPEG: marker 0x3C where it cannot be", "JPEG: marker 0x3C"},
        {"cut", Bytes(jpeg.begin(), jpeg.end() - 2), "JPEG: the data ends before its end-of-image marker",
         "JPEG: the data ends"},
        {"coded data changed", coded, "", "JPEG: damaged coded data ("},
    };
    for (const Case& c : cases) {
        const int structure = CheckJPEGStructure(c.file.data(), c.file.size());
        // The first character of the expected message decides the expected code: an empty string
        // means success, any other text means corrupt.
        EXPECT_EQ(structure, *c.structure ? KIMG_ERR_CORRUPT : KIMG_OK) << c.what;
        // Compared in full, unlike the decoder's message below, which has to match only at its
        // start. It must be read before GetJPEGMetaData overwrites it.
        EXPECT_STREQ(kimgLastMessage(), c.structure) << c.what;
        const int decoded = GetJPEGMetaData(c.file.data(), c.file.size(), nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
        EXPECT_EQ(decoded, *c.decoded ? KIMG_ERR_CORRUPT : KIMG_OK) << c.what;
        EXPECT_TRUE(startsWith(kimgLastMessage(), c.decoded)) << c.what << ": " << kimgLastMessage();
        EXPECT_EQ(loadCode(c.file), KIMG_OK) << c.what << ": the decoders get over it";
    }
}

TEST(Messages, ACutGifKeepsWhatDecodes) {
    const std::vector<Colour> palette = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}};
    GifFrame red{0, 0, 40, 40, std::vector<uint8_t>(1600, 1), -1, 1};
    GifFrame blue{0, 0, 40, 40, std::vector<uint8_t>(1600, 2), -1, 1};
    // The fixed seed gives the same noise in each run. The remainder by 3 keeps the indices inside
    // the three-colour palette, and the frame called blue ends up a mix of all three.
    Random random(7);
    for (uint8_t& index : blue.indices) // noise, so that the frame's data takes several blocks
        index = uint8_t(random.next() % 3);
    // The plain red frame comes first, so the noisy one takes up the end of the file, where the
    // cut falls.
    const Bytes gif = makeGif(40, 40, palette, {red, blue});
    int code = 0;
    // Cut inside the second frame: the first is kept.
    const auto kept = loadAll(Bytes(gif.begin(), gif.end() - 40), &code);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].pixel(20, 20).red, 255);
    EXPECT_STREQ(kimgLastMessage(), "GIF: the file is cut short: its 1 complete frames are kept");
    // Cut inside the only frame: its first rows are shown, the rest is white paper.
    const Bytes lone = makeGif(40, 40, palette, {blue});
    // Guards the cut below: more than 300 bytes must be left after 100 are taken off, or there
    // might be no decoded rows to look at.
    ASSERT_GT(lone.size(), 400u) << "the frame takes more than one block of 255 bytes";
    const auto part = loadAll(Bytes(lone.begin(), lone.end() - 100), &code);
    ASSERT_EQ(part.size(), 1u);
    // Red and blue both at 255 can only be the paper, since no palette colour has both.
    EXPECT_EQ(part[0].pixel(39, 39).red, 255);
    EXPECT_EQ(part[0].pixel(39, 39).blue, 255);
    // The top left pixel must come from the data: index 1 is the only palette entry with any red,
    // so 0 and 2 both give 0.
    EXPECT_EQ(part[0].pixel(0, 0).red, blue.indices[0] == 1 ? 255 : 0);
    EXPECT_STREQ(kimgLastMessage(), "GIF: the file ends inside its first frame: the rows it has are shown");
}

// A receiver that encodes what it gets, as a PDF writer does while a file loads.
int encodeOnDelivery(void* user, const unsigned char* dib, size_t size) {
    // The encoded file goes into a collector of its own and is dropped; only the number of outputs
    // reaches the caller's collector, set anew at each delivery.
    Collector encoded;
    SaveDIBtoJPEG(dib, size, 80, &encoded, collect);
    static_cast<Collector*>(user)->count = int(encoded.outputs.size());
    return 0;
}

TEST(Messages, ACallMadeInsideACallbackKeepsItsOwnMessage) {
    const Bytes jpeg = makeJpeg(gradientBgr(64, 64), 64, 64, JpegKind::baseline);
    // Three quarters of the file still load, but with a note about the damage. That note is what
    // the encoder's call in the callback could wipe out.
    const Bytes cut(jpeg.begin(), jpeg.begin() + long(jpeg.size() * 3 / 4));
    Collector collector;
    ASSERT_EQ(loadMultiImageFromMem(cut.data(), cut.size(), &collector, nullptr, encodeOnDelivery, nullptr,
                                    nullptr),
              KIMG_OK);
    EXPECT_EQ(collector.count, 1) << "the picture was encoded while it loaded";
    // The outer load's note must be the one left at the end, although an encoding call ran before
    // the load returned.
    EXPECT_TRUE(startsWith(kimgLastMessage(), "JPEG: damaged data decoded as far as it goes"));
}

} // namespace
} // namespace kimgtest
