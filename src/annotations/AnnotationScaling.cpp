/*
 * Converts an annotation's lengths from points to the units of its page by dividing them by the
 * user unit. The work is done on a copy, because the caller's record still supplies the appearance
 * form in points. With a unit of 2, a left side of 100 becomes 50 in the result and stays 100 in
 * the argument.
 */
#include "annotations/AnnotationScaling.h"

namespace kestrel {

AnnotationRecord InPageUnits(const AnnotationRecord& record, double userUnit) {
    AnnotationRecord scaled = record;
    // The unit is a divisor here, so it must not be zero.
    auto scale = [userUnit](double& length) { length /= userUnit; };
    auto scaleAll = [&](auto& lengths) {
        for (double& length : lengths)
            scale(length);
    };
    // A length that is not set stays unset, so the scaled record gains no entry the original
    // lacks.
    auto scaleIfSet = [&](std::optional<double>& length) {
        if (length)
            scale(*length);
    };
    AnnotationRectangle& rect = scaled.rect;
    for (double* side : {&rect.left, &rect.bottom, &rect.right, &rect.top})
        scale(*side);
    scaleAll(scaled.border);
    scaleAll(scaled.borderDash);
    AnnotationDetails& details = scaled.details;
    for (std::vector<double>* lengths : {&details.callout, &details.rectDifference, &details.captionOffset,
                                         &details.vertices, &details.quadPoints})
        scaleAll(*lengths);
    scaleAll(details.line);
    for (std::vector<double>& stroke : details.inkList)
        scaleAll(stroke);
    for (std::optional<double>* length :
         {&details.leaderLength, &details.leaderExtension, &details.leaderOffset})
        scaleIfSet(*length);
    if (details.borderStyle) {
        scaleIfSet(details.borderStyle->width);
        scaleAll(details.borderStyle->dash);
    }
    return scaled;
}

} // namespace kestrel
