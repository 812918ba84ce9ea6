/*
 * Holds the slower paths of the MQ coder, entered when a bit is improbable or the interval has
 * become too small. a_ is the interval's width and c_ its base; between calls a_ is at least
 * 0x8000. Coding narrows the interval, renormalise() doubles it back and byteOut() moves finished
 * bits of c_ into out_. finish() uses up this state, so nothing may be coded after it.
 */
#include "jbig2/MqEncoder.h"

namespace kimg {
namespace {

struct Transition {
    uint8_t nmps, nlps, switchMps;
};

// Indexed by the same state number as kQe, so the two tables must keep the same order.
constexpr Transition kTransitions[47] = {
    {1, 1, 1},   {2, 6, 0},   {3, 9, 0},   {4, 12, 0},  {5, 29, 0},  {38, 33, 0}, {7, 6, 1},   {8, 14, 0},
    {9, 14, 0},  {10, 14, 0}, {11, 17, 0}, {12, 18, 0}, {13, 20, 0}, {29, 21, 0}, {15, 14, 1}, {16, 14, 0},
    {17, 15, 0}, {18, 16, 0}, {19, 17, 0}, {20, 18, 0}, {21, 19, 0}, {22, 19, 0}, {23, 20, 0}, {24, 21, 0},
    {25, 22, 0}, {26, 23, 0}, {27, 24, 0}, {28, 25, 0}, {29, 26, 0}, {30, 27, 0}, {31, 28, 0}, {32, 29, 0},
    {33, 30, 0}, {34, 31, 0}, {35, 32, 0}, {36, 33, 0}, {37, 34, 0}, {38, 35, 0}, {39, 36, 0}, {40, 37, 0},
    {41, 38, 0}, {42, 39, 0}, {43, 40, 0}, {44, 41, 0}, {45, 42, 0}, {45, 43, 0}, {46, 46, 0},
};

} // namespace

MqEncoder::MqEncoder(size_t contextCount) : contexts_(contextCount, 0) {
    out_.push_back(0);
}

void MqEncoder::encodeRun(uint32_t context, int bit, uint32_t count) {
    uint8_t& state = contexts_[context];
    while (count > 0) {
        if ((uint32_t(bit) ^ state) & 1) {
            codeLps(state);
            --count;
            continue;
        }
        // While A stays at or above 0x8000 after subtracting Qe, an MPS only moves A and C.
        const uint32_t qe = kQe[state >> 1];
        // With A = 0xA000 and Qe = 0x0AC1 this is 8192 / 2753 = 2: a third step would take A below
        // 0x8000, so encode() handles it and the state may change.
        uint32_t quiet = (a_ - 0x8000) / qe;
        if (quiet > count)
            quiet = count;
        a_ -= quiet * qe;
        c_ += quiet * qe;
        count -= quiet;
        if (count > 0) {
            encode(context, bit);
            --count;
        }
    }
}

// The MPS case after A has dropped below 0x8000 (A already reduced by Qe).
void MqEncoder::codeMpsRenormalising(uint8_t& state, uint32_t qe) {
    // The symbol expected more often takes the larger part: when what is left is smaller than Qe,
    // the two parts swap roles, here and in codeLps().
    if (a_ < qe)
        a_ = qe;
    else
        c_ += qe;
    state = uint8_t(kTransitions[state >> 1].nmps << 1 | (state & 1));
    renormalise();
}

void MqEncoder::codeLps(uint8_t& state) {
    const uint32_t qe = kQe[state >> 1];
    const Transition& next = kTransitions[state >> 1];
    a_ -= qe;
    if (a_ < qe)
        c_ += qe;
    else
        a_ = qe;
    const uint8_t mps = uint8_t((state & 1) ^ next.switchMps);
    state = uint8_t(next.nlps << 1 | mps);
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
    // After an 0xFF only seven new bits go out, leaving the top bit of the next byte to absorb a
    // carry.
    if (b == 0xFF) {
        out_.push_back(uint8_t(c_ >> 20));
        c_ &= 0xFFFFF;
        ct_ = 7;
    } else if (c_ < 0x8000000) {
        out_.push_back(uint8_t(c_ >> 19));
        c_ &= 0x7FFFF;
        ct_ = 8;
    } else {
        // The carry in bit 27 goes into the byte before. That byte is not 0xFF here, so it cannot
        // wrap, and it must be updated before push_back, which may move the storage `b` refers to.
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
    // Picks a value inside the final interval with as many low one bits as fit, then flushes it in
    // two bytes.
    const uint32_t t = c_ + a_;
    c_ |= 0xFFFF;
    if (c_ >= t)
        c_ -= 0x8000;
    c_ <<= ct_;
    byteOut();
    c_ <<= ct_;
    byteOut();
    std::vector<uint8_t> coded(out_.begin() + 1, out_.end());
    // A final 0xFF doubles as the first byte of the marker.
    if (coded.empty() || coded.back() != 0xFF)
        coded.push_back(0xFF);
    coded.push_back(0xAC);
    return coded;
}

} // namespace kimg
