// Colour measures shared by the detection and clustering stages. Detection works in an integer
// luma / colour-difference space for speed; clustering works in CIE L*a*b*, where distances match
// what a reader sees as "the same ink".
#pragma once

#include <cstdint>
#include <cstdlib>

namespace colourclustering {

// Rec. 601 luma in 0..255 from 8-bit blue, green, red.
inline int Luma(int b, int g, int r) {
    return (77 * r + 150 * g + 29 * b + 128) >> 8;
}

// A colour as detection sees it: luma and two colour differences (each -255..255).
struct YccColour {
    int y = 0;
    int cb = 0;
    int cr = 0;
};

inline YccColour ToYcc(int b, int g, int r) {
    const int y = Luma(b, g, r);
    return {y, b - y, r - y};
}

// How far apart two colours look to detection: the larger of the luma step and a damped colour step,
// so yellow on white still stands out while channel noise does not.
inline int YccDistance(const YccColour& a, const YccColour& c) {
    const int luma = std::abs(a.y - c.y);
    const int chroma = (std::abs(a.cb - c.cb) + std::abs(a.cr - c.cr)) / 3;
    return luma > chroma ? luma : chroma;
}

struct LabColour {
    float l = 0;
    float a = 0;
    float b = 0;
};

// sRGB (D65) to CIE L*a*b*.
LabColour ToLab(float red, float green, float blue);

inline float LabDistanceSquared(const LabColour& p, const LabColour& q) {
    const float dl = p.l - q.l;
    const float da = p.a - q.a;
    const float db = p.b - q.b;
    return dl * dl + da * da + db * db;
}

} // namespace colourclustering
