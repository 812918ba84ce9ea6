/*
 * Serialises a small set of sfnt tables as big-endian bytes and joins them with the caller's CFF
 * data into one OpenType file. Each helper returns the finished bytes of one table, and
 * WrapCffInOpenType collects them for AssembleSfnt. The values are constants except for the glyph
 * count, on which hhea, maxp and hmtx must agree.
 */
#include "OpenTypeWrapper.h"

#include "BigEndianWriter.h"
#include "SfntFace.h"
#include "SfntWriter.h"

namespace fonttest {

using kestrel::fontprograms::BigEndianWriter;
using kestrel::fontprograms::SfntTableData;
using kestrel::fontprograms::SfntTag;

namespace {

constexpr uint16_t kUnitsPerEm = 1000;
constexpr uint16_t kAdvance = 500;

std::vector<uint8_t> Head() {
    BigEndianWriter out;
    out.U32(0x00010000);
    out.U32(0x00010000);
    out.U32(0);
    out.U32(0x5F0F3CF5);
    out.U16(0x0003);
    out.U16(kUnitsPerEm);
    for (int i = 0; i < 4; ++i) {
        out.U32(0); // created and modified
    }
    for (int16_t value : {0, -200, 1000, 800}) {
        // Negative values go out as two's complement, so -200 is written as 0xFF38.
        out.U16(static_cast<uint16_t>(value));
    }
    out.U16(0);
    out.U16(8);
    out.U16(2);
    out.U16(0);
    out.U16(0);
    return out.Release();
}

std::vector<uint8_t> Hhea(uint16_t glyphCount) {
    BigEndianWriter out;
    out.U32(0x00010000);
    out.U16(800);
    out.U16(static_cast<uint16_t>(-200));
    out.U16(0);
    out.U16(kAdvance);
    out.U16(0);
    out.U16(0);
    out.U16(1000);
    out.U16(1);
    for (int i = 0; i < 7; ++i) {
        out.U16(0); // caret run and offset, reserved, metric data format
    }
    // The number of full metrics in hmtx. It equals the glyph count, so it must match the loop in
    // Hmtx, which writes no shorter tail of bearings.
    out.U16(glyphCount);
    return out.Release();
}

std::vector<uint8_t> Hmtx(uint16_t glyphCount) {
    BigEndianWriter out;
    for (uint16_t i = 0; i < glyphCount; ++i) {
        out.U16(kAdvance);
        out.U16(0);
    }
    return out.Release();
}

std::vector<uint8_t> Maxp(uint16_t glyphCount) {
    BigEndianWriter out;
    // Version 0.5, the form for CFF outlines, ends right after the glyph count, so the table is 6
    // bytes long.
    out.U32(0x00005000);
    out.U16(glyphCount);
    return out.Release();
}

std::vector<uint8_t> Os2() {
    BigEndianWriter out;
    out.U16(4);        // version
    out.U16(kAdvance); // xAvgCharWidth
    out.U16(400);      // usWeightClass
    out.U16(5);        // usWidthClass
    out.U16(0);        // fsType
    for (int i = 0; i < 11; ++i) {
        out.U16(0); // sub/superscript, strikeout, family class
    }
    for (int i = 0; i < 10; ++i) {
        out.U8(0); // panose
    }
    for (int i = 0; i < 4; ++i) {
        out.U32(0); // unicode ranges
    }
    out.U32(SfntTag("NONE"));
    out.U16(0x0040); // fsSelection: regular
    out.U16(0x20);
    out.U16(0x20);
    out.U16(800);
    out.U16(static_cast<uint16_t>(-200));
    out.U16(0);
    out.U16(800);
    out.U16(200);
    out.U32(1);
    out.U32(0);
    out.U16(500); // sxHeight
    out.U16(700); // sCapHeight
    out.U16(0);
    out.U16(0x20);
    out.U16(0);
    return out.Release();
}

std::vector<uint8_t> Name() {
    BigEndianWriter out;
    const char16_t family[] = u"Test";
    out.U16(0);
    out.U16(1);
    // The strings start after the 6-byte header and one 12-byte record, at byte 18.
    out.U16(6 + 12);
    out.U16(3);
    out.U16(1);
    out.U16(0x409);
    out.U16(1);
    // Length in bytes: four UTF-16 units of two bytes. The loop below leaves out the terminating
    // zero.
    out.U16(8);
    out.U16(0);
    for (int i = 0; i < 4; ++i) {
        out.U16(family[i]);
    }
    return out.Release();
}

std::vector<uint8_t> Cmap() {
    BigEndianWriter out;
    out.U16(0);
    out.U16(1);
    out.U16(3);
    out.U16(1);
    // Offset of the subtable from the start of cmap: a 4-byte header plus one 8-byte encoding
    // record.
    out.U32(12);
    // format 4 with the closing segment only
    out.U16(4);
    // Subtable length in bytes: twelve 16-bit values counted from the format number. Adding a
    // segment changes it.
    out.U16(24);
    out.U16(0);
    out.U16(2);
    out.U16(2);
    out.U16(0);
    out.U16(0);
    out.U16(0xFFFF);
    out.U16(0);
    out.U16(0xFFFF);
    out.U16(1);
    out.U16(0);
    return out.Release();
}

std::vector<uint8_t> Post() {
    BigEndianWriter out;
    // Version 3 carries no glyph names, so the table is just its 32-byte header.
    out.U32(0x00030000);
    for (int i = 0; i < 7; ++i) {
        out.U32(0);
    }
    return out.Release();
}

} // namespace

std::vector<uint8_t> WrapCffInOpenType(const std::vector<uint8_t>& cff, uint16_t glyphCount) {
    std::vector<SfntTableData> tables = {
        {SfntTag("head"), Head()}, {SfntTag("hhea"), Hhea(glyphCount)}, {SfntTag("maxp"), Maxp(glyphCount)},
        {SfntTag("OS/2"), Os2()},  {SfntTag("hmtx"), Hmtx(glyphCount)}, {SfntTag("cmap"), Cmap()},
        {SfntTag("name"), Name()}, {SfntTag("post"), Post()},           {SfntTag("CFF "), cff},
    };
    // The OTTO tag announces CFF outlines, which is why the list has a CFF table and no glyf or
    // loca.
    return kestrel::fontprograms::AssembleSfnt(SfntTag("OTTO"), tables);
}

} // namespace fonttest
