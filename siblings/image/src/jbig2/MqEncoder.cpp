#include "jbig2/MqEncoder.h"

namespace kimg {
namespace {

struct QeEntry {
    uint16_t qe;
    uint8_t nmps, nlps, switchMps;
};

constexpr QeEntry kQeTable[47] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},  {0x0521, 5, 29, 0},
    {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},  {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0},
    {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
    {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0}, {0x1C01, 25, 22, 0},
    {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
    {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0},
    {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
    {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
};

} // namespace

MqEncoder::MqEncoder(size_t contextCount) : contexts_(contextCount) {
    out_.push_back(0);
}

void MqEncoder::encode(uint32_t context, int bit) {
    ContextState& state = contexts_[context];
    if (bit == state.mps)
        codeMps(state);
    else
        codeLps(state);
}

void MqEncoder::encodeRun(uint32_t context, int bit, uint32_t count) {
    ContextState& state = contexts_[context];
    while (count > 0) {
        if (bit != state.mps) {
            codeLps(state);
            --count;
            continue;
        }
        // While A stays at or above 0x8000 after subtracting Qe, an MPS only moves A and C.
        const uint32_t qe = kQeTable[state.index].qe;
        uint32_t quiet = (a_ - 0x8000) / qe;
        if (quiet > count)
            quiet = count;
        a_ -= quiet * qe;
        c_ += quiet * qe;
        count -= quiet;
        if (count > 0) {
            codeMps(state);
            --count;
        }
    }
}

void MqEncoder::codeMps(ContextState& state) {
    const QeEntry& entry = kQeTable[state.index];
    a_ -= entry.qe;
    if ((a_ & 0x8000) == 0) {
        if (a_ < entry.qe)
            a_ = entry.qe;
        else
            c_ += entry.qe;
        state.index = entry.nmps;
        renormalise();
    } else {
        c_ += entry.qe;
    }
}

void MqEncoder::codeLps(ContextState& state) {
    const QeEntry& entry = kQeTable[state.index];
    a_ -= entry.qe;
    if (a_ < entry.qe)
        c_ += entry.qe;
    else
        a_ = entry.qe;
    if (entry.switchMps)
        state.mps = uint8_t(1 - state.mps);
    state.index = entry.nlps;
    renormalise();
}

void MqEncoder::renormalise() {
    do {
        a_ <<= 1;
        c_ <<= 1;
        if (--ct_ == 0)
            byteOut();
    } while ((a_ & 0x8000) == 0);
}

void MqEncoder::byteOut() {
    uint8_t& b = out_.back();
    if (b == 0xFF) {
        out_.push_back(uint8_t(c_ >> 20));
        c_ &= 0xFFFFF;
        ct_ = 7;
    } else if (c_ < 0x8000000) {
        out_.push_back(uint8_t(c_ >> 19));
        c_ &= 0x7FFFF;
        ct_ = 8;
    } else {
        ++b;
        if (b == 0xFF) {
            c_ &= 0x7FFFFFF;
            out_.push_back(uint8_t(c_ >> 20));
            c_ &= 0xFFFFF;
            ct_ = 7;
        } else {
            out_.push_back(uint8_t(c_ >> 19));
            c_ &= 0x7FFFF;
            ct_ = 8;
        }
    }
}

std::vector<uint8_t> MqEncoder::finish() {
    const uint32_t t = c_ + a_;
    c_ |= 0xFFFF;
    if (c_ >= t)
        c_ -= 0x8000;
    c_ <<= ct_;
    byteOut();
    c_ <<= ct_;
    byteOut();
    std::vector<uint8_t> coded(out_.begin() + 1, out_.end());
    if (coded.empty() || coded.back() != 0xFF)
        coded.push_back(0xFF);
    coded.push_back(0xAC);
    return coded;
}

} // namespace kimg
