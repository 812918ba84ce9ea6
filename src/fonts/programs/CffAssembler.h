#pragma once

#include "CffDict.h"

#include <string>

namespace kestrel::fontprograms {

struct CffPrivateOut {
    std::vector<CffDictEntry> entries; // without Subrs: its offset is added here
    std::vector<ByteSpan> subrs;
};

struct CffFontDictOut {
    std::vector<CffDictEntry> entries; // without Private
    CffPrivateOut privateDict;
};

// The parts of a one-font CFF. Tables are given encoded; every offset between them is filled in here.
struct CffAssembly {
    std::string name;
    std::vector<CffDictEntry> topDict; // without charset, Encoding, CharStrings, Private, FDArray, FDSelect
    std::vector<ByteSpan> strings;
    std::vector<ByteSpan> globalSubrs;
    std::vector<uint8_t> charset;
    std::vector<uint8_t> encoding; // empty: StandardEncoding
    std::vector<uint8_t> fdSelect; // CID-keyed fonts only
    std::vector<ByteSpan> charStrings;
    bool cidKeyed = false;
    // One entry for a font that is not CID-keyed (its Private DICT hangs off the Top DICT).
    std::vector<CffFontDictOut> fontDicts;
};

std::vector<uint8_t> AssembleCff(const CffAssembly& assembly);

} // namespace kestrel::fontprograms
