/*
 * Gives strings new SIDs for a subset and gathers their bytes in the same order. Map carries over
 * a source string and Add appends a new one; both number it by its place in strings_, and MapDict
 * applies Map to DICT operands. Strings() is complete once the last of these calls has been made.
 */
#include "CffStringRemapper.h"

#include "CffStandardStrings.h"

namespace kestrel::fontprograms {

namespace {

// How many leading operands of a DICT operator are SIDs.
size_t SidOperandCount(uint16_t op) {
    switch (op) {
    case 0:      // version
    case 1:      // Notice
    case 2:      // FullName
    case 3:      // FamilyName
    case 4:      // Weight
    case 0x0C00: // Copyright
    case 0x0C15: // PostScript
    case 0x0C16: // BaseFontName
    case cffop::kFontName:
        return 1;
    // The third ROS operand is the supplement, a plain number, so it is left alone.
    case cffop::kRos:
        return 2;
    default:
        return 0;
    }
}

} // namespace

int CffStringRemapper::Map(uint16_t sourceSid) {
    if (sourceSid < kCffStandardStringCount) {
        return sourceSid;
    }
    // Reusing the earlier answer keeps one SID for a string that both a DICT and the charset refer
    // to.
    auto found = mapped_.find(sourceSid);
    if (found != mapped_.end()) {
        return found->second;
    }
    size_t index = sourceSid - kCffStandardStringCount;
    if (index >= source_.Count()) {
        return -1;
    }
    strings_.push_back(source_.Item(index));
    // The first string added gets SID 391, the next 392, whatever their source SIDs were.
    int sid = static_cast<int>(kCffStandardStringCount + strings_.size() - 1);
    mapped_.emplace(sourceSid, sid);
    return sid;
}

int CffStringRemapper::Add(const std::string& text) {
    // The span below points into the stored string. A deque does not move its elements when it
    // grows at the end, so earlier spans stay valid; a vector could move them.
    owned_.push_back(text);
    strings_.emplace_back(reinterpret_cast<const uint8_t*>(owned_.back().data()), owned_.back().size());
    return static_cast<int>(kCffStandardStringCount + strings_.size() - 1);
}

std::vector<CffDictEntry> CffStringRemapper::MapDict(const std::vector<CffDictEntry>& entries) {
    std::vector<CffDictEntry> result;
    for (const CffDictEntry& entry : entries) {
        const size_t sids = SidOperandCount(entry.op);
        if (sids == 0) {
            result.push_back(entry);
            continue;
        }
        if (entry.operands.size() < sids) {
            continue;
        }
        std::vector<double> operands = entry.operands;
        bool named = true;
        for (size_t i = 0; i < sids; ++i) {
            int32_t source = ClampToInt32(operands[i]);
            int sid = source >= 0 && source <= 0xFFFF ? Map(static_cast<uint16_t>(source)) : -1;
            // One unresolved operand drops the whole entry, so the -1 stored below does not reach
            // the result.
            named = named && sid >= 0;
            operands[i] = sid;
        }
        if (named) {
            result.push_back(MakeCffDictEntry(entry.op, operands));
        }
    }
    return result;
}

} // namespace kestrel::fontprograms
