/*
 * Walks a JPEG's markers and returns a few words about the first fault it meets, or an empty
 * string. jpegStructureDamage steps from segment to segment by their lengths and, once a scan
 * header has passed, searches the coded data for the next 0xFF. checkSegment hands the payloads to
 * one Segments object, which remembers the frame's components and the table numbers defined so
 * far. Order matters: a scan is checked against what came before it, so a table or frame header
 * that follows it does not count.
 */
#include "core/JpegStructure.h"

#include "core/JpegMarkers.h"

#include <cstring>
#include <vector>

namespace kimg {
namespace {

const char* const kCut = "the data ends before its end-of-image marker";

std::string hexByte(unsigned value) {
    const char* digits = "0123456789ABCDEF";
    return std::string("0x") + digits[(value >> 4) & 15] + digits[value & 15];
}

// What the segments read so far defined, and checks of the next one against it, as strict as libjpeg,
// which refuses the whole image over any of them.
class Segments {
public:
    std::string frame(uint8_t marker, ByteSpan segment) {
        if (!components_.empty())
            return "a second frame header";
        // Kept for scan(), whose rules on bands and Huffman tables differ for progressive files.
        progressive_ = marker == 0xC2;
        // The number of components is at byte 5, after precision, height and width, and each one
        // takes three more bytes: 3 components need exactly 15.
        const size_t count = segment.has(5, 1) ? segment.at(5) : 0;
        if (count == 0 || segment.size != 6 + 3 * count)
            return "a frame header of the wrong length";
        for (size_t i = 0; i < count; ++i) {
            // An id, then both sampling factors in one byte (0x21 is 2 across and 1 down), then
            // the quantisation table's number.
            const size_t at = 6 + 3 * i;
            const Component component{segment.at(at), segment.at(at + 1) >> 4, segment.at(at + 1) & 15,
                                      segment.at(at + 2)};
            if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4)
                return "sampling factors out of range";
            if (component.quantTable > 3)
                return "a quantisation table number out of range";
            maxH_ = std::max(maxH_, component.h);
            maxV_ = std::max(maxV_, component.v);
            components_.push_back(component);
        }
        // This needs a second pass, as the largest factors are known only once every component is
        // read. Factors 3 and 2 in one direction are refused, since 3 % 2 is 1.
        for (const Component& component : components_)
            if (maxH_ % component.h != 0 || maxV_ % component.v != 0)
                return "sampling factors that do not divide the largest";
        return {};
    }

    std::string quantTables(ByteSpan segment) {
        // One segment may hold several tables back to back, so the loop runs until the payload is
        // used up.
        for (size_t at = 0; at < segment.size;) {
            const unsigned precision = segment.at(at) >> 4, table = segment.at(at) & 15;
            // A byte for precision and number, then 64 entries of one or two bytes: 65 bytes at
            // precision 0, 129 at precision 1.
            const size_t length = 1 + 64 * (precision + 1);
            if (precision > 1 || table > 3 || !segment.has(at, length))
                return "a damaged quantisation table";
            quant_[table] = true;
            at += length;
        }
        return {};
    }

    std::string huffmanTables(ByteSpan segment) {
        for (size_t at = 0; at < segment.size;) {
            // A table opens with a byte for its class and number and 16 counts, one for each code
            // length from 1 to 16.
            if (!segment.has(at, 17))
                return "a damaged Huffman table";
            const unsigned tableClass = segment.at(at) >> 4, table = segment.at(at) & 15;
            size_t symbols = 0;
            unsigned code = 0; // the next free code of each length: no code may be all ones
            for (unsigned length = 1; length <= 16; ++length) {
                symbols += segment.at(at + length);
                code += segment.at(at + length);
                // Two codes of length 1 bring code to 2, which is refused. One code leaves 1,
                // doubled to 2 for length 2, where one more code fits (3) and two do not (4).
                if (code >= (1u << length))
                    return "a damaged Huffman table";
                code <<= 1;
            }
            if (tableClass > 1 || table > 3 || symbols > 256 || !segment.has(at + 17, symbols))
                return "a damaged Huffman table";
            // A DC symbol is the bit count of a difference, so its range is checked; AC symbols
            // pass with any value.
            for (size_t i = 0; tableClass == 0 && i < symbols; ++i)
                if (segment.at(at + 17 + i) > 15)
                    return "a damaged Huffman table";
            (tableClass == 0 ? dc_ : ac_)[table] = true;
            at += 17 + symbols;
        }
        return {};
    }

    std::string scan(ByteSpan segment) {
        const size_t count = segment.has(0, 1) ? segment.at(0) : 0;
        // A count, two bytes for each component and three for the band and bit positions: 3
        // components need exactly 10 bytes.
        if (count < 1 || count > 4 || segment.size != 4 + 2 * count)
            return "a scan header of the wrong length";
        const unsigned start = segment.at(1 + 2 * count), end = segment.at(2 + 2 * count);
        const unsigned high = segment.at(3 + 2 * count) >> 4, low = segment.at(3 + 2 * count) & 15;
        const bool dcBand = start == 0;
        // A progressive scan that starts at coefficient 0 must hold that one alone; a higher band
        // ends by 63 and has a single component. A refinement goes down one bit at a time, so high
        // 2 needs low 1.
        if (progressive_ && ((dcBand && end != 0) || (!dcBand && (start > end || end > 63 || count != 1)) ||
                             (high != 0 && low != high - 1) || low > 13))
            return "a progressive scan out of range";
        int blocks = 0;
        for (size_t i = 0; i < count; ++i) {
            const unsigned id = segment.at(1 + 2 * i);
            // Null when no frame header has come yet, so a scan ahead of its frame is refused
            // below.
            const Component* component = find(id);
            // An id named twice in one scan is refused in the same way as an unknown one.
            for (size_t j = 0; j < i; ++j)
                if (segment.at(1 + 2 * j) == id)
                    component = nullptr;
            if (!component)
                return "a scan of component " + std::to_string(id) + ", which the frame has not";
            blocks += component->h * component->v;
            const unsigned dc = segment.at(2 + 2 * i) >> 4, ac = segment.at(2 + 2 * i) & 15;
            // Progressive refinement of coefficient 0 sends plain bits and needs no DC table; a
            // scan of that coefficient alone needs no AC table. The tests against 3 come first
            // because they keep the index inside the four-entry arrays.
            const bool needsDc = !progressive_ || (dcBand && high == 0), needsAc = !progressive_ || !dcBand;
            if ((needsDc && (dc > 3 || !dc_[dc])) || (needsAc && (ac > 3 || !ac_[ac])))
                return "a scan with an undefined Huffman table";
            if (!quant_[component->quantTable])
                return "a scan with an undefined quantisation table";
        }
        // Components sampled 2x2, 1x1 and 1x1 make 6 blocks. A scan of one component is not
        // interleaved, so the limit does not apply to it.
        if (count > 1 && blocks > 10)
            return "more than 10 blocks in a unit of the scan";
        return {};
    }

private:
    struct Component {
        unsigned id;
        int h, v;
        unsigned quantTable;
    };

    const Component* find(unsigned id) const {
        for (const Component& component : components_)
            if (component.id == id)
                return &component;
        return nullptr;
    }

    std::vector<Component> components_;
    int maxH_ = 1, maxV_ = 1;
    bool progressive_ = false;
    bool quant_[4] = {}, dc_[4] = {}, ac_[4] = {};
};

// The segments libjpeg reads: frame headers, tables, restart intervals and scan headers; comments,
// application data and the line count, which it skips.
bool isKnownSegment(uint8_t marker) {
    return isJpegFrameHeader(marker) || marker == 0xC4 || (marker >= 0xDA && marker <= 0xDD) ||
           marker == 0xFE || (marker >= 0xE0 && marker <= 0xEF);
}

// The segment here is the payload without marker and length bytes. Markers with no case of their
// own pass with their content unread.
std::string checkSegment(Segments& segments, uint8_t marker, ByteSpan segment) {
    if (isJpegFrameHeader(marker))
        return segments.frame(marker, segment);
    switch (marker) {
    case 0xDB:
        return segments.quantTables(segment);
    case 0xC4:
        return segments.huffmanTables(segment);
    case kJpegStartOfScan:
        return segments.scan(segment);
    case 0xDD:
        return segment.size == 2 ? std::string() : "a restart interval of the wrong length";
    default:
        return {};
    }
}

} // namespace

std::string jpegStructureDamage(ByteSpan bytes) {
    Segments segments;
    bool inScan = false; // coded data follows
    int restart = 0;     // the number of the restart marker due next in this scan
    // The first two bytes are taken as the start-of-image marker and not looked at.
    size_t at = 2;
    while (bytes.has(at, 2)) {
        if (bytes.at(at) != 0xFF) {
            if (!inScan)
                return "a byte that starts no marker between segments";
            // Coded data: memchr finds the next marker at memory speed.
            const void* next = std::memchr(bytes.data + at, 0xFF, bytes.size - at);
            if (!next)
                break;
            at = size_t(static_cast<const uint8_t*>(next) - bytes.data);
            continue;
        }
        const uint8_t marker = bytes.at(at + 1);
        // A 0xFF moves the walk by one byte only, because the second 0xFF may itself begin the
        // marker: FF FF D9 is read again as FF D9.
        if (marker == 0xFF || (inScan && marker == 0x00) || marker == 0x01) {
            at += marker == 0xFF ? 1 : 2; // fill, a stuffed byte, a standalone marker of no meaning
            continue;
        }
        if (isJpegRestart(marker) && inScan) {
            if (marker != 0xD0 + restart)
                return "restart marker " + std::to_string(marker - 0xD0) + " where " +
                       std::to_string(restart) + " is due";
            restart = (restart + 1) % 8;
            at += 2;
            continue;
        }
        // An end marker before any scan header means there is no picture data, which is reported
        // as a cut file.
        if (marker == kJpegEndOfImage)
            return inScan ? std::string() : kCut;
        if (!isKnownSegment(marker))
            return "marker " + hexByte(marker) + " where it cannot be";
        if (!bytes.has(at + 2, 2))
            break;
        // The length counts its own two bytes but not the marker. A length of 67 means 65 bytes of
        // payload, and the next marker is looked for 69 bytes after this one.
        const size_t length = bytes.be16(at + 2);
        if (length < 2)
            return "a segment of length " + std::to_string(length);
        if (!bytes.has(at + 4, length - 2))
            break;
        if (std::string damage = checkSegment(segments, marker, ByteSpan{bytes.data + at + 4, length - 2});
            !damage.empty())
            return damage;
        // inScan stays set from the first scan on, while the restart count begins again at 0 with
        // each scan.
        if (marker == kJpegStartOfScan) {
            inScan = true;
            restart = 0;
        }
        at += 2 + length;
    }
    return kCut;
}

} // namespace kimg
