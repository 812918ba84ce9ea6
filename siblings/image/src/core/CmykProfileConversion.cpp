/*
 * Converts rows of CMYK pixels to sRGB in BGR order through an ICC profile with LittleCMS. The
 * constructor creates a transform only for a usable four-component profile; convertRow uses it
 * without a check, so it must exist by then.
 */
#include "core/CmykProfileConversion.h"

#include "core/IccProfile.h"

#include <lcms2.h>

namespace kimg {

CmykProfileConversion::CmykProfileConversion(ByteSpan profile, Samples samples) {
    if (iccComponents(profile) != 4)
        return;
    cmsHPROFILE cmyk = cmsOpenProfileFromMem(profile.data, cmsUInt32Number(profile.size));
    if (!cmyk)
        return;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (srgb && cmsGetColorSpace(cmyk) == cmsSigCmykData)
        transform_ =
            cmsCreateTransform(cmyk, samples == Samples::inks ? TYPE_CMYK_8 : TYPE_CMYK_8_REV, srgb,
                               TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_BLACKPOINTCOMPENSATION);
    // The finished transform no longer needs either profile open.
    if (srgb)
        cmsCloseProfile(srgb);
    cmsCloseProfile(cmyk);
}

CmykProfileConversion::~CmykProfileConversion() {
    if (transform_)
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
}

void CmykProfileConversion::convertRow(const uint8_t* cmyk, uint8_t* bgr, int width) const {
    cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), cmyk, bgr, cmsUInt32Number(width));
}

} // namespace kimg
