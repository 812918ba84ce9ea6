/*
 * Builds a complete CFF font in two passes over the same parts. PlaceTables first measures each
 * table and records its offset in a Layout, then AssembleCff writes the tables using those
 * offsets. The two must agree on the order and size of every table, since nothing is patched
 * afterwards. A change to what one pass emits or counts needs the same change in the other.
 */
#include "CffAssembler.h"

#include "CffIndex.h"

namespace kestrel::fontprograms {

namespace {

constexpr uint8_t kHeaderSize = 4;
constexpr uint8_t kHeaderOffsetSize = 4;

struct Layout {
    size_t charset = 0;
    size_t encoding = 0;
    size_t fdSelect = 0;
    size_t charStrings = 0;
    size_t fdArray = 0;
    // privates and privateSizes run parallel to CffAssembly::fontDicts. Offsets here count from
    // the start of the CFF data.
    std::vector<size_t> privates;
    std::vector<size_t> privateSizes;
};

std::vector<uint8_t> EncodePrivate(const CffPrivateOut& privateDict, int32_t subrsOffset) {
    std::vector<CffDictEntry> entries = privateDict.entries;
    // Without local subroutines the Subrs operator is left out. With them it adds six bytes
    // whatever the offset: a five-byte integer and the operator.
    if (!privateDict.subrs.empty()) {
        entries.push_back(MakeCffOffsetEntry(cffop::kSubrs, {subrsOffset}));
    }
    return EncodeCffDict(entries);
}

// Also called during layout, while most offsets are still 0. Only the length of that result is
// used, and it matches the final one because the same entries are chosen both times.
std::vector<uint8_t> EncodeTopDict(const CffAssembly& assembly, const Layout& layout) {
    std::vector<CffDictEntry> entries = assembly.topDict;
    entries.push_back(MakeCffOffsetEntry(cffop::kCharset, {int32_t(layout.charset)}));
    if (!assembly.cidKeyed && !assembly.encoding.empty()) {
        entries.push_back(MakeCffOffsetEntry(cffop::kEncoding, {int32_t(layout.encoding)}));
    }
    entries.push_back(MakeCffOffsetEntry(cffop::kCharStrings, {int32_t(layout.charStrings)}));
    if (assembly.cidKeyed) {
        entries.push_back(MakeCffOffsetEntry(cffop::kFdSelect, {int32_t(layout.fdSelect)}));
        entries.push_back(MakeCffOffsetEntry(cffop::kFdArray, {int32_t(layout.fdArray)}));
    } else {
        // Private takes its size first, then its offset. Element 0 is read unconditionally, so a
        // font that is not CID-keyed must have at least one entry in fontDicts.
        entries.push_back(MakeCffOffsetEntry(cffop::kPrivate,
                                             {int32_t(layout.privateSizes[0]), int32_t(layout.privates[0])}));
    }
    return EncodeCffDict(entries);
}

std::vector<std::vector<uint8_t>> EncodeFontDicts(const CffAssembly& assembly, const Layout& layout) {
    std::vector<std::vector<uint8_t>> dicts;
    for (size_t i = 0; i < assembly.fontDicts.size(); ++i) {
        std::vector<CffDictEntry> entries = assembly.fontDicts[i].entries;
        entries.push_back(MakeCffOffsetEntry(cffop::kPrivate,
                                             {int32_t(layout.privateSizes[i]), int32_t(layout.privates[i])}));
        dicts.push_back(EncodeCffDict(entries));
    }
    return dicts;
}

// The spans point into items and own nothing, so items must outlive their use. Passing a temporary
// works only within the same full expression, as the callers here do.
std::vector<ByteSpan> Spans(const std::vector<std::vector<uint8_t>>& items) {
    std::vector<ByteSpan> spans;
    for (const std::vector<uint8_t>& item : items) {
        spans.emplace_back(item.data(), item.size());
    }
    return spans;
}

// Places every table after the four INDEXes at the start; sizes do not depend on offsets because
// offsets are written at a fixed width.
Layout PlaceTables(const CffAssembly& assembly) {
    Layout layout;
    // Zero placeholders let the DICT encoders index privates before the real offsets are known.
    layout.privates.assign(assembly.fontDicts.size(), 0);
    for (const CffFontDictOut& dict : assembly.fontDicts) {
        // Sizes come before the Top DICT is encoded, because that reads privateSizes[0]. The Subrs
        // offset of 0 stands in for the real one at equal length.
        layout.privateSizes.push_back(EncodePrivate(dict.privateDict, 0).size());
    }
    std::vector<uint8_t> name(assembly.name.begin(), assembly.name.end());
    std::vector<uint8_t> topDict = EncodeTopDict(assembly, layout);
    size_t position = kHeaderSize + CffIndexSize({ByteSpan(name.data(), name.size())}) +
                      CffIndexSize({ByteSpan(topDict.data(), topDict.size())}) +
                      CffIndexSize(assembly.strings) + CffIndexSize(assembly.globalSubrs);
    layout.charset = position;
    position += assembly.charset.size();
    layout.encoding = position;
    position += assembly.encoding.size();
    layout.fdSelect = position;
    position += assembly.fdSelect.size();
    layout.charStrings = position;
    position += CffIndexSize(assembly.charStrings);
    // Font DICTs are measured while privates still holds zeros; their encoded length is the same
    // once the offsets are filled in.
    if (assembly.cidKeyed) {
        layout.fdArray = position;
        position += CffIndexSize(Spans(EncodeFontDicts(assembly, layout)));
    }
    for (size_t i = 0; i < assembly.fontDicts.size(); ++i) {
        layout.privates[i] = position;
        // Each Private DICT is followed directly by its own Subrs INDEX, which is counted even
        // when it has no subroutines because AssembleCff writes it regardless.
        position += layout.privateSizes[i] + CffIndexSize(assembly.fontDicts[i].privateDict.subrs);
    }
    return layout;
}

} // namespace

std::vector<uint8_t> AssembleCff(const CffAssembly& assembly) {
    const Layout layout = PlaceTables(assembly);
    BigEndianWriter out;
    out.U8(1);
    out.U8(0);
    out.U8(kHeaderSize);
    out.U8(kHeaderOffsetSize);
    std::vector<uint8_t> name(assembly.name.begin(), assembly.name.end());
    WriteCffIndex(out, {ByteSpan(name.data(), name.size())});
    std::vector<uint8_t> topDict = EncodeTopDict(assembly, layout);
    WriteCffIndex(out, {ByteSpan(topDict.data(), topDict.size())});
    WriteCffIndex(out, assembly.strings);
    WriteCffIndex(out, assembly.globalSubrs);
    out.Append(assembly.charset);
    out.Append(assembly.encoding);
    out.Append(assembly.fdSelect);
    WriteCffIndex(out, assembly.charStrings);
    if (assembly.cidKeyed) {
        WriteCffIndex(out, Spans(EncodeFontDicts(assembly, layout)));
    }
    for (size_t i = 0; i < assembly.fontDicts.size(); ++i) {
        // Subrs offsets count from the start of their Private DICT, and the INDEX follows it at
        // once, so the offset equals the DICT's size: a 30-byte Private DICT has its subroutines
        // at offset 30.
        out.Append(EncodePrivate(assembly.fontDicts[i].privateDict, int32_t(layout.privateSizes[i])));
        WriteCffIndex(out, assembly.fontDicts[i].privateDict.subrs);
    }
    return out.Release();
}

} // namespace kestrel::fontprograms
