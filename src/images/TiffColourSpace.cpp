/*
 * Chooses and writes the PDF colour space of a TIFF page. WriteCompanionObjects must run first,
 * before the image dictionary is opened, because the palette and the profile are indirect objects
 * of their own; the ids it stores then steer WriteValue. That tries the most exact description
 * first: an ICC profile, with a palette wrapped around it where there is one, then Lab, then
 * calibrated grey or RGB, and last a plain device space. The page information is held by
 * reference, so it must outlive the object and be final before these calls.
 */
#include "images/TiffColourSpace.h"

#include "engine/ObjectsContext.h"
#include "images/IccProfileStream.h"

#include <array>
#include <cmath>

namespace kestrel {

namespace {

using Info = TIFFPageInformation;

// Turns an xy chromaticity into XYZ with Y = 1, as WhitePoint requires; y must not be 0. White at
// 0.3457, 0.3585 gives about 0.9643, 1, 0.8251.
std::array<double, 3> WhiteXyz(const std::array<double, 2>& white) {
    const double x = white[0], y = white[1];
    return {x / y, 1.0, (1 - x - y) / y};
}

// Near zero when the columns depend on one another, which is how CalRgbMatrix recognises primaries
// that lie on one line.
double Determinant(const std::array<std::array<double, 3>, 3>& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The RGB to XYZ matrix of the primaries, scaled so that RGB 1 1 1 gives the white point; column-wise as
// CalRGB's Matrix takes it (XR YR ZR XG YG ZG XB YB ZB). Nullopt when the primaries are degenerate.
std::optional<std::array<double, 9>> CalRgbMatrix(const std::array<double, 6>& p,
                                                  const std::array<double, 2>& w) {
    std::array<std::array<double, 3>, 3> columns; // columns[c] = xyz of primary c with Y = 1
    for (int c = 0; c < 3; ++c) {
        const double x = p[2 * c], y = p[2 * c + 1];
        // y is the divisor just below, and a primary without luminance cannot be scaled to Y = 1.
        if (y <= 0)
            return std::nullopt;
        columns[c] = {x / y, 1.0, (1 - x - y) / y};
    }
    std::array<std::array<double, 3>, 3> m; // m[row][column]
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = columns[c][r];
    const double det = Determinant(m);
    // The scales below are divided by det, so primaries that span no triangle are refused here.
    if (std::fabs(det) < 1e-12)
        return std::nullopt;
    const auto white = WhiteXyz(w);
    std::array<double, 3> scale;
    for (int c = 0; c < 3; ++c) { // Cramer's rule for m * scale = white
        auto replaced = m;
        for (int r = 0; r < 3; ++r)
            replaced[r][c] = white[r];
        scale[c] = Determinant(replaced) / det;
    }
    std::array<double, 9> matrix;
    // The columns are laid end to end: elements 0 to 2 are red's XYZ, 3 to 5 green's, 6 to 8
    // blue's. Elements 0, 3 and 6 therefore add up to the white point's X.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            matrix[c * 3 + r] = columns[c][r] * scale[c];
    return matrix;
}

} // namespace

const char* TiffColourSpace::DeviceName() const {
    switch (info_.colourSpace) {
    case Info::ColourSpace::RGB:
    case Info::ColourSpace::Palette:
        return "DeviceRGB";
    case Info::ColourSpace::CMYK:
        return "DeviceCMYK";
    // Grey ends here. Lab would too, but WriteValue returns for it before asking for a device
    // name.
    default:
        return "DeviceGray";
    }
}

Status TiffColourSpace::WriteCompanionObjects() {
    if (info_.colourSpace == Info::ColourSpace::Palette) {
        // The stored id is also what makes WriteValue choose an Indexed space.
        paletteId_ = objects_.OpenIndirectObject();
        auto stream = objects_.OpenStream();
        const auto& palette = info_.palette;
        stream->Stream()->Write(palette.data(), palette.size());
        if (Failed(objects_.CloseStream(*stream)))
            return Status::Failure;
    }
    // A profile that does not describe the samples (or the palette's entries) is left out.
    const auto kind = IccProfileKindOf(info_.iccProfile, iccVersion4Allowed_);
    // With a palette the profile describes the RGB entries, not the single index stored per pixel,
    // hence 3 whatever outputSamples says.
    const int components = info_.colourSpace == Info::ColourSpace::Palette ? 3 : info_.outputSamples;
    if (kind && kind->components == components) {
        iccId_ = WriteIccProfileStream(objects_, info_.iccProfile, *kind);
        if (!iccId_)
            return Status::Failure;
    }
    return Status::Success;
}

// Writes an array of the family name and its parameter dictionary. The white point must be set,
// and for RGB the primaries as well, with a matrix that CalRgbMatrix can compute; WriteValue
// checks this before calling.
void TiffColourSpace::WriteCalibrated() {
    PrimitiveWriter& writer = objects_.Writer();
    const bool grey = info_.colourSpace == Info::ColourSpace::Grey;
    const auto white = WhiteXyz(*info_.whitePoint);
    writer.OpenArray();
    writer.PutName(grey ? "CalGray" : "CalRGB");
    DictionaryContext* parameters = objects_.OpenDictionary();
    parameters->WriteKey("WhitePoint");
    writer.OpenArray();
    for (double value : white)
        writer.PutReal(value);
    writer.CloseArray(TokenEnd::NewLine);
    if (!grey) {
        parameters->WriteKey("Matrix");
        writer.OpenArray();
        const auto matrix = CalRgbMatrix(*info_.primaries, *info_.whitePoint); // checked by WriteValue
        for (double value : *matrix)
            writer.PutReal(value);
        writer.CloseArray(TokenEnd::NewLine);
    }
    parameters->WriteKey("Gamma");
    // CalGray takes one number for Gamma, CalRGB an array of three. The 2.2 is fixed and not read
    // from the TIFF.
    if (grey) {
        parameters->PutRealValue(2.2);
    } else {
        writer.WriteRaw("[2.2 2.2 2.2]");
        writer.PutLineEnd();
    }
    objects_.EndDictionary(parameters);
    writer.CloseArray(TokenEnd::NewLine);
}

void TiffColourSpace::WriteValue(DictionaryContext& dictionary) {
    PrimitiveWriter& writer = objects_.Writer();
    dictionary.WriteKey("ColorSpace");
    // With a palette the profile cannot stand alone, as the samples are indexes; it becomes the
    // base of the Indexed space below.
    if (iccId_ && !paletteId_) {
        PutIccBasedColourSpace(objects_, *iccId_);
        return;
    }
    if (paletteId_) {
        writer.OpenArray();
        writer.PutName("Indexed");
        if (iccId_)
            PutIccBasedColourSpace(objects_, *iccId_);
        else
            writer.PutName("DeviceRGB");
        // The highest index: 15 for 4 bits per sample, 255 for 8. The shift is done in 64 bits.
        writer.PutInteger((1LL << info_.bitsPerSample) - 1);
        objects_.PutReference(*paletteId_, 0, TokenEnd::None);
        writer.CloseArray(TokenEnd::NewLine);
        return;
    }
    // Lab has no device space to fall back on, so a page without a white point gets the default
    // one here.
    if (info_.colourSpace == Info::ColourSpace::Lab) {
        const std::array<double, 2> d50{0.3457, 0.3585};
        writer.OpenArray();
        writer.PutName("Lab");
        DictionaryContext* parameters = objects_.OpenDictionary();
        parameters->WriteKey("WhitePoint");
        writer.OpenArray();
        for (double value : WhiteXyz(info_.whitePoint.value_or(d50)))
            writer.PutReal(value);
        writer.CloseArray(TokenEnd::NewLine);
        parameters->WriteKey("Range");
        writer.OpenArray();
        for (double value : info_.labRange)
            writer.PutReal(value);
        writer.CloseArray(TokenEnd::NewLine);
        objects_.EndDictionary(parameters);
        writer.CloseArray(TokenEnd::NewLine);
        return;
    }
    const bool calibratedGrey = IsGrey() && info_.whitePoint;
    // The matrix is computed here just to see whether there is one; WriteCalibrated computes it
    // again and dereferences it unchecked. RGB with unusable primaries goes on to DeviceRGB.
    const bool calibratedRgb = info_.colourSpace == Info::ColourSpace::RGB && info_.whitePoint &&
                               info_.primaries && CalRgbMatrix(*info_.primaries, *info_.whitePoint);
    if (calibratedGrey || calibratedRgb) {
        WriteCalibrated();
        return;
    }
    dictionary.PutNameValue(DeviceName());
}

} // namespace kestrel
