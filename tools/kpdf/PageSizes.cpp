/*
 * Turns the text of a page size into whole points. The text is first looked up as a paper name,
 * without a -landscape ending, and otherwise read as two numbers around an x. Both ways end in
 * ToPoints, so the same rounding and limits hold for both.
 */
#include "PageSizes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace kpdf {

namespace {

// An inch is 72 points and 25.4 mm: the 210 mm of a4 are 595.28 points, rounded to 595, and its
// 297 mm become 842.
constexpr double kPointsPerMillimetre = 72 / 25.4;
constexpr double kLargestSide = 16777216; // what a page of the library may be

// The paper sizes, portrait, in the units they are defined in.
struct Paper {
    double width, height, pointsPerUnit;
};

const std::map<std::string, Paper>& Papers() {
    static const std::map<std::string, Paper> kPapers = {{"a0", {841, 1189, kPointsPerMillimetre}},
                                                         {"a1", {594, 841, kPointsPerMillimetre}},
                                                         {"a2", {420, 594, kPointsPerMillimetre}},
                                                         {"a3", {297, 420, kPointsPerMillimetre}},
                                                         {"a4", {210, 297, kPointsPerMillimetre}},
                                                         {"a5", {148, 210, kPointsPerMillimetre}},
                                                         {"a6", {105, 148, kPointsPerMillimetre}},
                                                         {"b4", {250, 353, kPointsPerMillimetre}},
                                                         {"b5", {176, 250, kPointsPerMillimetre}},
                                                         {"letter", {8.5, 11, 72}},
                                                         {"legal", {8.5, 14, 72}},
                                                         {"tabloid", {11, 17, 72}},
                                                         {"ledger", {17, 11, 72}},
                                                         {"executive", {7.25, 10.5, 72}}};
    return kPapers;
}

// Rounds before it checks: half a point becomes 1 and passes, 0.4 becomes 0 and fails. The test is
// written as a negated "in range" so that a NaN fails too, and it precedes the casts because a
// double beyond the range of int must not be cast. On failure size stays as it was.
bool ToPoints(double width, double height, PageSize& size) {
    width = std::floor(width + 0.5);
    height = std::floor(height + 0.5);
    if (!(width >= 1 && width <= kLargestSide && height >= 1 && height <= kLargestSide))
        return false;
    size = {static_cast<int>(width), static_cast<int>(height)};
    return true;
}

// A number and the unit right after it ("" when none); false when the text does not start with a number.
bool NumberWithUnit(const char*& at, double& number, double& pointsPerUnit, bool& hasUnit) {
    // The name of a unit must have two letters: the comparison and the step past it both use that
    // length.
    static const std::pair<const char*, double> kUnits[] = {
        {"pt", 1}, {"mm", kPointsPerMillimetre}, {"cm", 10 * kPointsPerMillimetre}, {"in", 72}};
    char* end = nullptr;
    number = std::strtod(at, &end);
    // strtod also reads "inf" and "nan" as numbers; they are refused here.
    if (end == at || !std::isfinite(number))
        return false;
    at = end;
    hasUnit = false;
    for (const auto& [name, points] : kUnits)
        if (std::strncmp(at, name, 2) == 0) {
            at += 2;
            pointsPerUnit = points;
            hasUnit = true;
        }
    return true;
}

} // namespace

bool ParsePageSize(const std::string& text, PageSize& size) {
    std::string name = text;
    const std::string turned = "-landscape";
    // The longer-than test demands a name in front of the ending, so "-landscape" alone is no
    // paper.
    const bool landscape =
        name.size() > turned.size() && name.compare(name.size() - turned.size(), turned.size(), turned) == 0;
    if (landscape)
        name.resize(name.size() - turned.size());
    if (const auto paper = Papers().find(name); paper != Papers().end()) {
        const Paper& p = paper->second;
        const bool ok = ToPoints(p.width * p.pointsPerUnit, p.height * p.pointsPerUnit, size);
        // Swaps the sides whatever their shape: a4-landscape is 842 by 595, and ledger, which is
        // wide already, becomes 792 by 1224.
        if (landscape)
            std::swap(size.width, size.height);
        return ok;
    }
    // Reads the full text, not the shortened name, so "100x200-landscape" fails at the end-of-text
    // test: just the named papers can be turned.
    const char* at = text.c_str();
    double width = 0, height = 0, widthUnit = 1, heightUnit = 1;
    bool widthHasUnit = false, heightHasUnit = false;
    if (!NumberWithUnit(at, width, widthUnit, widthHasUnit) || (*at != 'x' && *at != 'X'))
        return false;
    ++at;
    if (!NumberWithUnit(at, height, heightUnit, heightHasUnit) || *at != '\0')
        return false;
    // "210x297mm" gives the width the mm of the height, "210mmx297" the other way round. With no
    // unit at all both keep the 1 they started with, which means points.
    if (!widthHasUnit)
        widthUnit = heightUnit;
    if (!heightHasUnit)
        heightUnit = widthUnit;
    return ToPoints(width * widthUnit, height * heightUnit, size);
}

} // namespace kpdf
