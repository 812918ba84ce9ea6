/*
 * Rebuilds a character map in two passes. The directory loop first reads each subtable it can
 * rewrite into an ordered code-to-glyph map and drops the codes whose glyph is not kept; only then
 * are the header and the subtable bodies written. The data decides how a subtable is read, but its
 * platform and encoding decide how it is written, so a format 6 input can come out as format 4.
 * The read functions report bad data by failing the reader they share with ReadSubtable. The
 * writers rely on the map's ascending code order.
 */
#include "CmapSubsetter.h"

#include "BigEndianReader.h"
#include "BigEndianWriter.h"

#include <iterator>
#include <map>

namespace kestrel::fontprograms {

namespace {

using CodeMap = std::map<uint32_t, uint16_t>;

// A format 12 subtable declaring more groups than this fails before any group is read.
constexpr uint32_t kMaxGroups = 0x10000;
// Caps the code-to-glyph pairs one subtable may yield.
constexpr size_t kMaxFormat4Codes = 0x20000;

struct Subtable {
    uint16_t platform;
    uint16_t encoding;
    uint16_t format; // the format written
    CodeMap codes;
};

void ReadFormat0(BigEndianReader& reader, CodeMap& codes) {
    // Length and language; ReadSubtable has already consumed the format word, so each read
    // function starts just after it.
    reader.Skip(4);
    for (uint32_t code = 0; code < 256; ++code) {
        codes[code] = reader.U8();
    }
}

void ReadFormat6(BigEndianReader& reader, CodeMap& codes) {
    reader.Skip(4);
    uint16_t first = reader.U16();
    uint16_t count = reader.U16();
    for (uint32_t i = 0; i < count && reader.Ok(); ++i) {
        // The sum is 32 bits wide, so a range running past 0xFFFF does not wrap round onto low
        // codes; WriteFormat4 leaves such codes out.
        codes[first + i] = reader.U16();
    }
}

void ReadFormat4(BigEndianReader& reader, CodeMap& codes) {
    reader.Skip(4);
    // The table stores twice the segment count.
    uint16_t segments = reader.U16() / 2;
    reader.Skip(6);
    const size_t ends = reader.Position();
    // The last 2 steps over the padding word that separates the end codes from the start codes.
    const size_t starts = ends + 2 * size_t(segments) + 2;
    const size_t deltas = starts + 2 * size_t(segments);
    const size_t rangeOffsets = deltas + 2 * size_t(segments);
    size_t visited = 0;
    for (uint16_t s = 0; s < segments && reader.Ok(); ++s) {
        reader.Seek(ends + 2 * s);
        uint16_t end = reader.U16();
        reader.Seek(starts + 2 * s);
        uint16_t first = reader.U16();
        reader.Seek(deltas + 2 * s);
        uint16_t delta = reader.U16();
        reader.Seek(rangeOffsets + 2 * s);
        uint16_t rangeOffset = reader.U16();
        // The 32-bit counter cannot wrap when end is 0xFFFF. Code 0xFFFF itself belongs to the
        // closing segment and is never mapped.
        for (uint32_t code = first; code <= end && code != 0xFFFF && reader.Ok(); ++code) {
            // Overlapping segments of a hostile table would otherwise cost billions of steps.
            if (++visited > kMaxFormat4Codes) {
                reader.Fail();
                break;
            }
            uint16_t glyph = 0;
            if (rangeOffset == 0) {
                // The sum is taken modulo 65536, which is how a delta moves codes down to lower
                // glyphs: code 65 with delta 65475 gives 65540, hence glyph 4.
                glyph = static_cast<uint16_t>(code + delta);
            } else {
                BigEndianReader glyphReader = reader;
                // A range offset counts from the position of its own entry, not from the start of
                // the table. With the array at 40, segment 1, offset 6, first code 65 and code 67,
                // the glyph is read at 40 + 2 + 6 + 4 = 52.
                glyphReader.Seek(rangeOffsets + 2 * s + rangeOffset + 2 * (code - first));
                glyph = glyphReader.U16();
                if (!glyphReader.Ok()) {
                    reader.Fail();
                    break;
                }
                // Zero in the glyph array means no glyph and must stay zero; adding the delta
                // would turn it into a real glyph.
                glyph = glyph == 0 ? 0 : static_cast<uint16_t>(glyph + delta);
            }
            codes[code] = glyph;
        }
    }
}

void ReadFormat12(BigEndianReader& reader, const std::set<uint16_t>& kept, CodeMap& codes) {
    // Reserved word, 32-bit length and 32-bit language.
    reader.Skip(10);
    uint32_t groups = reader.U32();
    if (groups > kMaxGroups) {
        reader.Fail();
        return;
    }
    size_t matches = 0;
    for (uint32_t g = 0; g < groups && reader.Ok(); ++g) {
        uint32_t first = reader.U32();
        uint32_t last = reader.U32();
        uint32_t glyph = reader.U32();
        if (first > last) {
            reader.Fail();
            return;
        }
        // Only kept glyphs in the group's glyph range matter, so a group covering millions of codes costs
        // nothing; overlapping hostile groups are bounded by the match count.
        const uint64_t lastGlyph = uint64_t(glyph) + (last - first);
        // Must come before the cast below, which would wrap a large id onto an unrelated kept
        // glyph.
        if (glyph > 0xFFFF) {
            continue;
        }
        for (auto it = kept.lower_bound(static_cast<uint16_t>(glyph)); it != kept.end() && *it <= lastGlyph;
             ++it) {
            if (++matches > kMaxFormat4Codes) {
                reader.Fail();
                return;
            }
            // The glyph's distance from the group's first glyph is also the code's distance from
            // the first code: a group starting at code 0x1F600 and glyph 500 maps kept glyph 503
            // to 0x1F603.
            codes[first + (*it - glyph)] = *it;
        }
    }
}

void WriteFormat0(BigEndianWriter& out, const CodeMap& codes) {
    out.U16(0);
    // Total length: 6 header bytes and 256 one-byte glyph ids.
    out.U16(262);
    out.U16(0);
    for (uint32_t code = 0; code < 256; ++code) {
        auto found = codes.find(code);
        // An entry is a single byte, so a glyph id above 255 cannot be stored and its code is
        // written as unmapped.
        out.U8(found != codes.end() && found->second < 256 ? found->second : 0);
    }
}

// One segment per code, merged when codes and glyphs both run consecutively.
void WriteFormat4(BigEndianWriter& out, const CodeMap& codes) {
    struct Segment {
        uint16_t first, last;
        uint16_t delta;
    };
    std::vector<Segment> segments;
    for (const auto& [code, glyph] : codes) {
        // 0xFFFF is reserved for the closing segment and higher codes do not fit 16 bits. Codes
        // ascend, so nothing after this one fits either.
        if (code > 0xFFFE) {
            break;
        }
        // Equal deltas on neighbouring codes mean the glyphs are consecutive too: codes 65 and 66
        // with glyphs 3 and 4 both give 65474 and share one segment.
        uint16_t delta = static_cast<uint16_t>(glyph - code);
        if (!segments.empty() && segments.back().last + 1u == code && segments.back().delta == delta) {
            segments.back().last = static_cast<uint16_t>(code);
        } else {
            segments.push_back({static_cast<uint16_t>(code), static_cast<uint16_t>(code), delta});
        }
    }
    // The format requires a last segment ending at 0xFFFF; delta 1 wraps that code to glyph 0. It
    // also keeps the count above zero when no code is left.
    segments.push_back({0xFFFF, 0xFFFF, 1});
    const uint32_t count = static_cast<uint32_t>(segments.size());
    // Finds the largest power of two not above the count, for the binary search fields. Five
    // segments give power 4 and log2 2, so the fields written are 8, 2 and 2.
    uint32_t power = 1;
    uint32_t log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    out.U16(4);
    out.U16(16 + 8 * count);
    out.U16(0);
    out.U16(2 * count);
    out.U16(2 * power);
    out.U16(log2);
    out.U16(2 * count - 2 * power);
    for (const Segment& s : segments) {
        out.U16(s.last);
    }
    out.U16(0);
    for (const Segment& s : segments) {
        out.U16(s.first);
    }
    for (const Segment& s : segments) {
        out.U16(s.delta);
    }
    for (size_t i = 0; i < segments.size(); ++i) {
        // A zero range offset tells readers to use the delta alone, so no glyph array follows.
        out.U16(0);
    }
}

void WriteFormat12(BigEndianWriter& out, const CodeMap& codes) {
    out.U16(12);
    out.U16(0);
    // A 16-byte header and 12 bytes per group. Each code gets a group of its own, so three codes
    // take 52 bytes.
    out.U32(16 + 12 * static_cast<uint32_t>(codes.size()));
    out.U32(0);
    out.U32(static_cast<uint32_t>(codes.size()));
    for (const auto& [code, glyph] : codes) {
        out.U32(code);
        out.U32(code);
        out.U32(glyph);
    }
}

bool WrittenFormat(uint16_t platform, uint16_t encoding, uint16_t& format) {
    if (platform == 1 && encoding == 0) {
        format = 0;
    } else if (platform == 3 && (encoding == 0 || encoding == 1)) {
        format = 4;
    } else if (platform == 3 && encoding == 10) {
        format = 12;
    } else {
        return false;
    }
    return true;
}

bool ReadSubtable(ByteSpan cmap, size_t offset, const std::set<uint16_t>& kept, CodeMap& codes) {
    BigEndianReader reader(cmap, offset);
    uint16_t format = reader.U16();
    if (format == 0) {
        ReadFormat0(reader, codes);
    } else if (format == 4) {
        ReadFormat4(reader, codes);
    } else if (format == 6) {
        ReadFormat6(reader, codes);
    } else if (format == 12) {
        ReadFormat12(reader, kept, codes);
    } else {
        return false;
    }
    // Formats 0, 4 and 6 load every code, so unkept glyphs are removed here. Codes of glyph 0 go
    // as well, even when it is kept, because a missing code already means glyph 0.
    for (auto it = codes.begin(); it != codes.end();) {
        it = kept.count(it->second) != 0 && it->second != 0 ? std::next(it) : codes.erase(it);
    }
    return reader.Ok();
}

} // namespace

FontProgramStatus SubsetCmap(ByteSpan cmap, const std::set<uint16_t>& keptGlyphs, std::vector<uint8_t>& out) {
    out.clear();
    BigEndianReader reader(cmap);
    reader.Skip(2);
    uint16_t count = reader.U16();
    std::vector<Subtable> subtables;
    for (uint16_t i = 0; i < count && reader.Ok(); ++i) {
        // Braced initialisation evaluates from left to right, so the platform is read before the
        // encoding; a call with parentheses would not guarantee that order.
        Subtable subtable{reader.U16(), reader.U16(), 0, {}};
        uint32_t offset = reader.U32();
        if (!reader.Ok()) {
            break;
        }
        if (!WrittenFormat(subtable.platform, subtable.encoding, subtable.format)) {
            continue;
        }
        if (!ReadSubtable(cmap, offset, keptGlyphs, subtable.codes)) {
            return FontProgramStatus::Malformed;
        }
        subtables.push_back(std::move(subtable));
    }
    if (!reader.Ok()) {
        return FontProgramStatus::Truncated;
    }
    if (subtables.empty()) {
        return FontProgramStatus::Ok;
    }
    BigEndianWriter body;
    BigEndianWriter header;
    header.U16(0);
    header.U16(static_cast<uint32_t>(subtables.size()));
    // Offsets count from the start of the cmap, so the header size must be known before any body
    // is placed. With two subtables it is 20; if the first is format 0, the second starts at 20 +
    // 262 = 282.
    const uint32_t headerSize = 4 + 8 * static_cast<uint32_t>(subtables.size());
    for (const Subtable& subtable : subtables) {
        header.U16(subtable.platform);
        header.U16(subtable.encoding);
        header.U32(headerSize + static_cast<uint32_t>(body.Size()));
        if (subtable.format == 0) {
            WriteFormat0(body, subtable.codes);
        } else if (subtable.format == 4) {
            WriteFormat4(body, subtable.codes);
        } else {
            WriteFormat12(body, subtable.codes);
        }
    }
    out = header.Release();
    out.insert(out.end(), body.Bytes().begin(), body.Bytes().end());
    return FontProgramStatus::Ok;
}

} // namespace kestrel::fontprograms
