#pragma once

#include "images/ImageXObject.h"
#include "imaging/ImageInfo.h"

#include <optional>

namespace kestrel {

class ObjectsContext;
class PDFPage;
class ImagePageWriter;

// Writes the image XObject for an encoding type at once, with the ICC profiles the document's output type
// allows; nullopt for an encoding that cannot be drawn or data the handler refuses.
std::optional<ImageXObject> MakeImageXObject(ObjectsContext& objects, const ImageInfo& info, int encodingType,
                                             int pdfOutputType);

// The image over a whole image page (fitted and centred when fit is set), as one content stream.
int DrawPageImage(ImagePageWriter& writer, PDFPage* page, const ImageInfo& info, int pageWidth,
                  int pageHeight, int encodingType, bool fit);

// The image in the box the placement JSON describes, with its opacity, orientation and rotation.
int DrawPlacedImage(ImagePageWriter& writer, PDFPage* page, const char* placementJson, const ImageInfo& info,
                    int encodingType);

} // namespace kestrel
