#pragma once

#include <memory>
#include <string>

namespace kestrel {

class PDFPage;
class PdfDocumentWriter;
struct WriterSettings;

// What the image pages need of the writer they are made for: its settings and engine, its watermark,
// where a finished page goes and where a failure is noted. The writer instance above implements it.
class ImagePageWriter {
public:
    virtual ~ImagePageWriter() = default;
    virtual const WriterSettings& Settings() const = 0;
    // Null before the document is started and once it is finished.
    virtual PdfDocumentWriter* Engine() const = 0;
    // Paints the writer-wide watermark, when there is one, on the page.
    virtual int PaintWatermark(PDFPage& page) = 0;
    // Ends the page's content and writes the page.
    virtual int CommitPage(std::unique_ptr<PDFPage> page) = 0;
    // A page failed: a file output is not kept.
    virtual void MarkFailed() = 0;
    // Why the colour-clustering compressor failed, for GetColourClusterErrorString.
    virtual void SetColourClusterError(const std::string& text) = 0;
};

} // namespace kestrel
