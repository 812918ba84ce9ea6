/*
 * Loads an EXIF block into libexif and takes orientation and resolution from its first directory,
 * IFD 0. Missing or mistyped tags read as 0, so unusable data yields default facts instead of an
 * exception.
 */
#include "core/ExifReader.h"

#include <libexif/exif-data.h>

#include <cstring>
#include <memory>
#include <vector>

namespace kimg {
namespace {

struct ExifDataFree {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

ExifEntry* entryOf(ExifData* data, ExifTag tag) {
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], tag);
    if (!entry || !entry->data || entry->components < 1)
        return nullptr;
    return entry;
}

double rationalOf(ExifData* data, ExifTag tag) {
    ExifEntry* entry = entryOf(data, tag);
    if (!entry || entry->format != EXIF_FORMAT_RATIONAL || entry->size < 8)
        return 0;
    // The block states its own byte order, which libexif needs to decode the raw entry.
    const ExifRational value = exif_get_rational(entry->data, exif_data_get_byte_order(data));
    return value.denominator ? double(value.numerator) / value.denominator : 0;
}

int shortOf(ExifData* data, ExifTag tag) {
    ExifEntry* entry = entryOf(data, tag);
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->size < 2)
        return 0;
    return exif_get_short(entry->data, exif_data_get_byte_order(data));
}

} // namespace

ExifFacts readExif(ByteSpan exifPayload) {
    ExifFacts facts;
    if (exifPayload.size == 0 || exifPayload.size > 0xFFFF)
        return facts;
    std::unique_ptr<ExifData, ExifDataFree> data(exif_data_new());
    if (!data)
        return facts;
    // With this option on, libexif fixes up what it loads and may add missing tags with default
    // values, which would pass here for facts about the picture.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    static const uint8_t kLead[] = {'E', 'x', 'i', 'f', 0, 0};
    // Declared outside the branch because exifPayload may point into it until the data is loaded.
    std::vector<uint8_t> led;
    if (!exifPayload.has(0, 6) || std::memcmp(exifPayload.data, kLead, 6) != 0) {
        led.assign(kLead, kLead + 6); // libexif looks for the lead before the TIFF header
        led.insert(led.end(), exifPayload.data, exifPayload.data + exifPayload.size);
        exifPayload = ByteSpan{led.data(), led.size()};
    }
    exif_data_load_data(data.get(), exifPayload.data, unsigned(exifPayload.size));
    const int orientation = shortOf(data.get(), EXIF_TAG_ORIENTATION);
    facts.orientation = orientation >= 1 && orientation <= 8 ? orientation : 0;
    const int unit = shortOf(data.get(), EXIF_TAG_RESOLUTION_UNIT);
    // Unit 3 is the centimetre, so 100 per centimetre becomes 254 dpi. A missing unit reads as 0
    // and counts as inches; other values leave the resolution at 0.
    const double perUnit = unit == 3 ? 2.54 : unit == 2 || unit == 0 ? 1.0 : 0.0;
    facts.xDpi = rationalOf(data.get(), EXIF_TAG_X_RESOLUTION) * perUnit;
    facts.yDpi = rationalOf(data.get(), EXIF_TAG_Y_RESOLUTION) * perUnit;
    return facts;
}

} // namespace kimg
