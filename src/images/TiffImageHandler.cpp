/*
 * Writes the first page of a TIFF held in memory as an image XObject. The page's properties are
 * read first, then its data, either as the untouched compressed strip or as decoded samples, and
 * only then the dictionary, because reading the data can still change the properties. Palette and
 * profile objects come before the image's own object. The filter entries and the way the stream is
 * filled both follow from the same page information, so they have to agree.
 */
#include "images/TiffImageHandler.h"

#include "base/TraceLog.h"
#include "engine/ObjectsContext.h"
#include "images/ImageStreamWriter.h"
#include "images/SampleDeflate.h"
#include "images/TiffColourSpace.h"
#include "images/TiffMemoryReader.h"
#include "images/TiffPageData.h"

namespace kestrel {

namespace {

using Info = TIFFPageInformation;

// Inverts the samples through the dictionary instead of touching the data. A copied fax strip is
// left out because WriteFilter sets its polarity with BlackIs1.
void WriteDecode(ObjectsContext& objects, DictionaryContext& dictionary, const Info& info) {
    const bool copiedFax = info.copiedFilter == Info::CopiedFilter::CCITTFax;
    if (!info.switchDecode || copiedFax)
        return;
    dictionary.WriteKey("Decode");
    std::string inverted = "[";
    // One pair per sample of a pixel: three output samples give [1 0 1 0 1 0].
    for (int i = 0; i < info.outputSamples; ++i)
        inverted += i == 0 ? "1 0" : " 1 0";
    objects.Writer().WriteRaw(inverted + "]");
    objects.Writer().PutLineEnd();
}

// TIFF's horizontal differencing has the same number, 2, in PDF, so the value is passed on as it
// is. The row layout must go with it, since PDF otherwise assumes 1 column, 1 colour and 8 bits.
void WritePredictorParameters(ObjectsContext& objects, DictionaryContext& dictionary, const Info& info) {
    if (info.predictor == PREDICTOR_NONE)
        return;
    dictionary.WriteKey("DecodeParms");
    DictionaryContext* parameters = objects.OpenDictionary();
    parameters->WriteKey("Predictor");
    parameters->PutIntegerValue(info.predictor);
    parameters->WriteKey("Columns");
    parameters->PutIntegerValue(info.width);
    parameters->WriteKey("Colors");
    // The count stored in the file, not outputSamples: copied data still holds all its samples,
    // and the differences run between neighbours that far apart.
    parameters->PutIntegerValue(info.samplesPerPixel);
    parameters->WriteKey("BitsPerComponent");
    parameters->PutIntegerValue(info.bitsPerSample);
    objects.EndDictionary(parameters);
}

void WriteFilter(ObjectsContext& objects, DictionaryContext& dictionary, const Info& info) {
    dictionary.WriteKey("Filter");
    switch (info.copiedFilter) {
    case Info::CopiedFilter::CCITTFax: {
        dictionary.PutNameValue("CCITTFaxDecode");
        dictionary.WriteKey("DecodeParms");
        DictionaryContext* parameters = objects.OpenDictionary();
        parameters->WriteKey("K");
        // A negative K means Group 4 coding.
        parameters->PutIntegerValue(-1);
        parameters->WriteKey("Columns");
        parameters->PutIntegerValue(info.width);
        parameters->WriteKey("Rows");
        parameters->PutIntegerValue(info.length);
        // The filter gives 0 for black runs unless BlackIs1 is set. Where 0 means black in the
        // TIFF, its 1 bits are coded as the black runs, so they must decode to 1 to show as white.
        if (info.photometric == PHOTOMETRIC_MINISBLACK) {
            parameters->WriteKey("BlackIs1");
            parameters->PutBooleanValue(true);
        }
        objects.EndDictionary(parameters);
        break;
    }
    case Info::CopiedFilter::LZW:
        dictionary.PutNameValue("LZWDecode");
        WritePredictorParameters(objects, dictionary, info);
        break;
    case Info::CopiedFilter::Flate:
        // Copied Deflate data keeps the TIFF's differencing: without it the rows decode to wrong pixels.
        dictionary.PutNameValue("FlateDecode");
        WritePredictorParameters(objects, dictionary, info);
        break;
    // These samples were decoded and deflated anew. libtiff has already undone any differencing,
    // so predictor parameters here would distort the rows.
    case Info::CopiedFilter::None:
        dictionary.PutNameValue("FlateDecode");
        break;
    }
}

std::vector<std::string> ProcSetsOf(const Info& info) {
    switch (info.colourSpace) {
    case Info::ColourSpace::Grey:
        return {"ImageB"};
    // An indexed image needs ImageI besides the colour set.
    case Info::ColourSpace::Palette:
        return {"ImageC", "ImageI"};
    default:
        return {"ImageC"};
    }
}

std::optional<ImageXObject> WriteTiffImage(ObjectsContext& objects, Info& info, TIFF* tiff, size_t inputSize,
                                           bool iccVersion4Allowed) {
    // Comes first because it may switch info from Copy to Flate or set bitsPerSample to 8; entries
    // written before it could contradict the data.
    auto data = ReadTiffPageData(tiff, info, inputSize);
    if (!data)
        return std::nullopt;
    TiffColourSpace colourSpace(objects, info, iccVersion4Allowed);
    // Writes whole objects, so it has to finish before the image dictionary is opened.
    if (Failed(colourSpace.WriteCompanionObjects()))
        return std::nullopt;
    const ObjectId id = objects.NewObjectId();
    DictionaryContext& dictionary = OpenImageDictionary(objects, id);
    dictionary.WriteKey("BitsPerComponent");
    dictionary.PutIntegerValue(info.bitsPerSample);
    colourSpace.WriteValue(dictionary);
    WriteDecode(objects, dictionary, info);
    dictionary.WriteKey("Width");
    dictionary.PutIntegerValue(info.width);
    dictionary.WriteKey("Height");
    dictionary.PutIntegerValue(info.length);
    WriteFilter(objects, dictionary, info);
    // A raw stream, as the bytes are already encoded: copied from the TIFF or deflated by
    // WriteDeflatedSamples.
    auto stream = objects.OpenRawStream(&dictionary);
    const bool written = info.output == Info::Output::Copy
                             ? stream->Stream()->Write(data->data(), data->size()) == data->size()
                             : WriteDeflatedSamples(*stream->Stream(), data->data(), data->size());
    // The stream is closed first even when writing failed; with the operands swapped a failed
    // write would leave it open.
    if (Failed(objects.CloseStream(*stream)) || !written) {
        TRACE_LOG("Error writing encoded strip to output PDF %s", "");
        return std::nullopt;
    }
    return ImageXObject{id, ProcSetsOf(info)};
}

} // namespace

std::optional<ImageXObject> CreateImageXObjectFromTIFFFile(ObjectsContext& objects, const uint8_t* bytes,
                                                           size_t size, bool iccVersion4Allowed) {
    // The reader owns the handle and closes it when this function returns, so tiff must not be
    // kept longer.
    TiffMemoryReader reader(bytes, size);
    TIFF* tiff = reader.Handle();
    if (!tiff) {
        TRACE_LOG("TIFFImageHandler::CreateImageXObjectFromTIFFFile. cannot open stream for reading ");
        return std::nullopt;
    }
    const unsigned pages = TIFFNumberOfDirectories(tiff);
    // Counting walks the chain of directories, so the first one is selected explicitly before its
    // tags are read.
    if (pages == 0 || !TIFFSetDirectory(tiff, 0)) {
        TRACE_LOG(
            "TIFFImageHandler::ConvertTiff2PDF, Requested tiff page %u where the tiff only has %u pages. "
            "Tiff file name - %s ",
            0u, pages, "");
        return std::nullopt;
    }
    auto info = ReadTIFFPageInformation(tiff);
    if (!info)
        return std::nullopt;
    // The input size goes along as the upper limit for the strip size that the file claims.
    return WriteTiffImage(objects, *info, tiff, size, iccVersion4Allowed);
}

} // namespace kestrel
