/*
 * Decides which subroutines a subset keeps and rewrites the calls to match. The constructor turns
 * the scanner's usage flags into old-to-new numberings, so the kept glyphs must have been scanned
 * before it runs. Subrs builds the subroutine lists and passes used ones through CharString, which
 * glyph charstrings go through as well. Returned spans point into the source font, a static array
 * or owned_, so the plan must outlive their use.
 */
#include "CffSubroutinePlan.h"

#include "CffDict.h"

namespace kestrel::fontprograms {

namespace {

const uint8_t kReturnOnly[] = {11};

// The byte length and value of the integer literal a call site points at.
size_t ReadLiteral(const uint8_t* p, const uint8_t* end, int32_t& value) {
    uint8_t first = p[0];
    // One-byte literals are centred on 139: byte 139 is 0 and byte 246 is 107.
    if (first >= 32 && first <= 246) {
        value = int(first) - 139;
        return 1;
    }
    // Two-byte literals continue where those stop: bytes 247, 0 give 108 and bytes 251, 0 give
    // -108.
    if (first >= 247 && first <= 254 && end - p >= 2) {
        value = first <= 250 ? (int(first) - 247) * 256 + p[1] + 108 : -(int(first) - 251) * 256 - p[1] - 108;
        return 2;
    }
    if (first == 28 && end - p >= 3) {
        value = static_cast<int16_t>((p[1] << 8) | p[2]);
        return 3;
    }
    // A 16.16 fixed-point number, of which the whole part is kept: bytes 255, 0, 5, 0, 0 give 5.
    if (first == 255 && end - p >= 5) {
        value = static_cast<int32_t>((uint32_t(p[1]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 8) |
                                     p[4]) /
                65536;
        return 5;
    }
    return 0;
}

// Numbers the used entries without gaps: flags 1, 0, 1 give 0, -1, 1 with newCount 2 and oldCount
// 3. Both counts are needed later, since each sets a bias.
template <typename Numbering> Numbering NumberUsed(const std::vector<bool>& used) {
    Numbering numbering;
    numbering.oldCount = used.size();
    numbering.newIndexOf.assign(used.size(), -1);
    for (size_t i = 0; i < used.size(); ++i) {
        if (used[i]) {
            numbering.newIndexOf[i] = static_cast<int>(numbering.newCount++);
        }
    }
    return numbering;
}

} // namespace

CffSubroutinePlan::CffSubroutinePlan(const Type2CharstringScanner& scanner)
    : scanner_(scanner), renumber_(scanner.Renumberable()) {
    global_ = NumberUsed<Numbering>(scanner.GlobalSubrsUsed());
    for (size_t fd = 0; fd < scanner.Font().FontDicts().size(); ++fd) {
        locals_.push_back(NumberUsed<Numbering>(scanner.LocalSubrsUsed(fd)));
    }
}

const CffSubroutinePlan::Numbering&
CffSubroutinePlan::NumberingOf(const Type2CharstringScanner::CallSite& site) const {
    return site.global ? global_ : locals_[site.fontDict];
}

std::vector<ByteSpan> CffSubroutinePlan::Subrs(const CffIndex& subrs, const std::vector<bool>& used) {
    std::vector<ByteSpan> items;
    for (size_t i = 0; i < subrs.Count(); ++i) {
        if (!scanner_.Traceable()) {
            items.push_back(subrs.Item(i));
        } else if (!used[i]) {
            // Without renumbering, the calls keep their old operands, so a dropped subroutine
            // still has to fill its slot. When renumbering, it is left out altogether.
            if (!renumber_) {
                items.emplace_back(kReturnOnly, sizeof(kReturnOnly));
            }
        } else {
            items.push_back(CharString(subrs.Item(i)));
        }
    }
    return items;
}

std::vector<ByteSpan> CffSubroutinePlan::GlobalSubrs() {
    return Subrs(scanner_.Font().GlobalSubrs(), scanner_.GlobalSubrsUsed());
}

std::vector<ByteSpan> CffSubroutinePlan::LocalSubrs(size_t fontDict) {
    return Subrs(scanner_.Font().FontDicts()[fontDict].privateDict.subrs, scanner_.LocalSubrsUsed(fontDict));
}

// Call sites are looked up by address, so the span must be one taken from the scanned font; a copy
// of the same bytes would match no site.
ByteSpan CffSubroutinePlan::CharString(ByteSpan original) {
    if (!renumber_) {
        return original;
    }
    const uint8_t* end = original.data + original.size;
    auto site = scanner_.CallSites().lower_bound(original.data);
    if (site == scanner_.CallSites().end() || site->first >= end) {
        return original;
    }
    std::vector<uint8_t> rewritten;
    const uint8_t* copied = original.data;
    for (; site != scanner_.CallSites().end() && site->first < end; ++site) {
        int32_t value = 0;
        size_t length = ReadLiteral(site->first, end, value);
        const Numbering& numbering = NumberingOf(site->second);
        // Operands are stored minus a bias that depends on the subroutine count. With old bias
        // 1131, operand -1121 means subroutine 10; if that becomes number 3 under a new bias of
        // 107, the operand written is -104.
        int64_t oldIndex = int64_t(value) + Type2SubrBias(numbering.oldCount);
        rewritten.insert(rewritten.end(), copied, site->first);
        // The scanner saw this call, so the literal and its subroutine are valid.
        int newIndex = numbering.newIndexOf[static_cast<size_t>(oldIndex)];
        EncodeCffInteger(rewritten, newIndex - Type2SubrBias(numbering.newCount));
        // Resumes after the old literal, whose length may differ from the new one. The call
        // operator itself is copied with the bytes that follow.
        copied = site->first + length;
    }
    rewritten.insert(rewritten.end(), copied, end);
    // A deque leaves earlier buffers in place as it grows, so spans already returned stay valid.
    owned_.push_back(std::move(rewritten));
    return ByteSpan(owned_.back().data(), owned_.back().size());
}

} // namespace kestrel::fontprograms
