/*
 * Sends a scan through the colour-clustering library and draws the layers it reports: a compressed
 * background, and 1-bit stencils painted in one colour each. Cluster drives the run and passes a
 * ClusterContext as user data; OnLayer hands it to HandleLayer, which draws the layer and stores
 * the outcome in the context. Without a placement the background creates the page and its
 * geometry, so it has to arrive before the other layers. MakeClusteredPage commits that page at
 * the end, while DrawClusteredImage draws onto the host's page and prepares the geometry itself.
 */
#include "imaging/ClusteredPage.h"

#include "base/HostLog.h"
#include "content/PDFPage.h"
#include "content/PageContentContext.h"
#include "content/TaggedDrawing.h"
#include "engine/PdfDocumentWriter.h"
#include "images/ImageLibraryBuffers.h"
#include "images/Jbig2ImageHandler.h"
#include "imaging/ClusterLayers.h"
#include "imaging/ClusterLibrary.h"
#include "imaging/Compression.h"
#include "imaging/DibIntake.h"
#include "imaging/ImageDrawing.h"
#include "imaging/ImageLibraryCallbacks.h"
#include "imaging/ImagePage.h"
#include "imaging/ImagePageWriter.h"
#include "imaging/PageGeometry.h"
#include "imaging/WriterSettings.h"

#include <kestrelimage.h>
#include <kestrelpdf/kestrelpdf.h>

#include <memory>
#include <optional>

namespace kestrel {

namespace {

// One scan on its way through the compressor's callbacks: onto a page of its own, made when the
// background arrives, or (placement set) into the placement's box on the host's page.
struct ClusterContext {
    ImagePageWriter& writer;
    ImageInfo scan;
    // Set just when the scan gets a page of its own; destroyed with the context unless
    // MakeClusteredPage moves it out to commit it.
    std::unique_ptr<PDFPage> ownPage;
    // Not owning: points at the host's page from the start, or at ownPage once the background has
    // made it, and is null until then.
    PDFPage* page = nullptr;
    const char* placement = nullptr;
    // The first failure stays here: HandleLayer draws nothing more once this differs from PDF_OK.
    int result = PDF_OK;
    ClusterGeometry geometry;
};

struct CallbackArguments {
    int32_t x, y, r, g, b;
    const ClusterImage* image;
    int32_t isBackground, colorNumber, index;
};

void LogNoMemory(size_t bytes) {
    HostLog::Write("malloc %llu failed", static_cast<unsigned long long>(bytes));
}

int DrawBackground(ClusterContext& context, const ClusterImage& layer) {
    const WriterSettings& settings = context.writer.Settings();
    const ImageInfo& scan = context.scan;
    if (!context.placement) {
        // The same page as the ordinary image page of this scan, so the layers register with it exactly.
        const ImagePageSize size = PageSizeForImage(scan, settings);
        context.geometry = ClusterGeometry::For(scan.width, scan.height, size.width, size.height, size.fit);
        context.ownPage =
            std::make_unique<PDFPage>(PDFRectangle{0, 0, static_cast<double>(context.geometry.pageWidth),
                                                   static_cast<double>(context.geometry.pageHeight)});
        context.page = context.ownPage.get();
    }
    auto dib = BackgroundDib(layer, scan.xDpi, scan.yDpi);
    if (!dib) {
        LogNoMemory(static_cast<size_t>(layer.length) + 40);
        return PDF_ERR_NO_MEMORY;
    }
    // A grey scan keeps a grey background.
    if (scan.bitsPerPixel <= 8 && scan.isGreyPalette) {
        void* grey = nullptr;
        size_t greySize = 0;
        DIBChangeBitDepth(reinterpret_cast<const unsigned char*>(dib->data()), dib->size(), DecodeAllocator,
                          &grey, &greySize, scan.bitsPerPixel, 0);
        // If the conversion yields no buffer, the 24-bit DIB goes on to the encoder. The bytes are
        // copied into dib before the buffer is released.
        if (grey) {
            dib->assign(static_cast<const char*>(grey), greySize);
            ReleaseDecodedBuffer(grey);
        }
    }
    ImageInfo background;
    // Taken after the grey step, since assigning to dib can move its storage; the pointer is dead
    // once dib is reset below.
    const auto* bytes = reinterpret_cast<const unsigned char*>(dib->data());
    if (settings.clusterBackgroundCompression == PDF_COMPRESSION_JPEG2000)
        SaveDIBtoJP2(bytes, dib->size(), BackgroundJp2Quality(layer, settings.clusterJp2kQuality),
                     &background, EncodedDataWriter);
    else if (settings.clusterBackgroundCompression == PDF_COMPRESSION_JPEG)
        SaveDIBtoJPEG(bytes, dib->size(), settings.clusterJpegQuality, &background, EncodedDataWriter);
    dib.reset();
    // A compression setting other than JPEG 2000 or JPEG ends here too, as neither encoder has
    // run.
    if (!background.HasEncodedData())
        return PDF_ERR_IMAGE_LOAD;
    background.width = layer.width;
    background.height = layer.height;
    background.bitsPerPixel = scan.bitsPerPixel;
    background.xDpi = scan.xDpi;
    background.yDpi = scan.yDpi;
    background.isGreyPalette = scan.isGreyPalette;
    background.components = scan.isGreyPalette ? 1 : 3;
    // The background is given the placement or the page size, not a box from LayerBox as the other
    // layers are.
    if (context.placement)
        return DrawPlacedImage(context.writer, context.page, context.placement, background,
                               settings.clusterBackgroundCompression);
    return DrawPageImage(context.writer, context.page, background, context.geometry.pageWidth,
                         context.geometry.pageHeight, settings.clusterBackgroundCompression,
                         context.geometry.fitted);
}

// Turns the layer's mask into a JBIG2 stencil and paints it in the layer's colour. An empty
// encoding, which is also what a setting other than JBIG2 leaves, is reported as an image load
// error.
int DrawLayer(ClusterContext& context, const CallbackArguments& call) {
    const ClusterImage& layer = *call.image;
    const auto mask = PackMask(layer);
    if (!mask) {
        LogNoMemory(static_cast<size_t>(layer.width / 8 + 4) * static_cast<size_t>(layer.height));
        return PDF_ERR_NO_MEMORY;
    }
    ImageInfo encoded;
    const ImageInfo& scan = context.scan;
    if (context.writer.Settings().clusterBwCompression == PDF_COMPRESSION_JBIG2)
        SaveBWImageToJBig2(
            mask->data(), layer.width, layer.height, static_cast<int>((layer.width + 31) / 32 * 4), 1,
            Jbig2Options(context.writer.Settings()), scan.xDpi, scan.yDpi, &encoded, EncodedDataWriter);
    if (!encoded.HasEncodedData())
        return PDF_ERR_IMAGE_LOAD;
    // The page is missing when a layer arrives before the background of a scan without placement.
    if (!context.page || !context.writer.Engine())
        return PDF_ERR_INVALID_ARGUMENT;
    const auto box = context.geometry.LayerBox(call.x, call.y, layer.width, layer.height, scan.height,
                                               scan.xDpi, scan.yDpi);
    DocumentContext& document = context.writer.Engine()->Document();
    // The stencil is an object of its own: written before the layer's content stream opens.
    const auto stencil = CreateAndWriteImageXObjectFromJBig2Information(
        document.Objects(), encoded.EncodedBytes(), encoded.EncodedSize(), 0, layer.width, layer.height,
        true);
    if (!stencil)
        return PDF_ERR_WRITER;
    PDFPage& page = *context.page;
    for (const std::string& procSet : stencil->procSets)
        page.Resources().AddProcSet(procSet);
    const std::string name = page.Resources().AddMapping(ResourcesDictionary::Kind::Image, stencil->id);
    PageContentContext* content = StartPageContentContext(document, page);
    if (!content)
        return PDF_ERR_WRITER;
    content->q();
    // A PDF image fills the unit square, so this matrix scales and moves it onto the box. q and Q
    // keep the matrix and the fill colour from reaching later content.
    content->cm(box.width, 0, 0, box.height, box.x, box.y);
    // A stencil is painted in the current fill colour; rg takes 0 to 1, so a component of 51
    // becomes 0.2.
    content->rg(call.r / 255.0, call.g / 255.0, call.b / 255.0);
    // The layers together are the page's picture, one figure with the background.
    DrawTagged(document, page, *content, {ContentTag::Role::PageFigure, {}}, [&] { content->Do(name); });
    content->Q();
    return Failed(EndPageContentContext(content)) ? PDF_ERR_WRITER : PDF_OK;
}

// A call without an image, or a background in a format not listed here, is passed over with the
// result unchanged.
void HandleLayer(ClusterContext& context, const CallbackArguments& call) {
    if (context.result != PDF_OK || !call.image)
        return;
    if (call.isBackground) {
        if (call.image->format != COLORCLUSTERING_FORMAT_BGR24 && call.image->format != 12)
            return;
        context.result = DrawBackground(context, *call.image);
    } else {
        context.result = DrawLayer(context, call);
    }
    if (context.result == PDF_OK)
        return;
    HostLog::Write(
        "ColorClusterCallback input x:%d y:%d r:%d g:%d b:%d isBackground:%d colorNumber:%d index:%d", call.x,
        call.y, call.r, call.g, call.b, call.isBackground, call.colorNumber, call.index);
    HostLog::Write("imageData: bytesLength:%d width:%d height:%d stride:%d format:%d ",
                   static_cast<int>(call.image->length), call.image->width, call.image->height,
                   call.image->stride, call.image->format);
}

// The callback returns nothing to the compressor, so errors and exceptions travel through
// context->result. The compressor may go on calling after a failure; HandleLayer then ignores the
// layers.
void COLOURCLUSTERING_CALL OnLayer(void* userData, int32_t x, int32_t y, int32_t r, int32_t g, int32_t b,
                                   const ClusterImage* image, int32_t isBackground, int32_t colorNumber,
                                   int32_t index) {
    auto* context = static_cast<ClusterContext*>(userData);
    // The compressor's frames are C: nothing may be thrown through them.
    try {
        HandleLayer(*context, CallbackArguments{x, y, r, g, b, image, isBackground, colorNumber, index});
    } catch (const std::bad_alloc&) {
        context->result = PDF_ERR_NO_MEMORY;
    } catch (...) {
        context->result = PDF_ERR_WRITER;
    }
}

} // namespace

namespace {

// Runs the compressor over the scan of a context whose page or placement is set; kBilevel for a 1-bit
// scan, which the compressor does not take.
constexpr int kBilevel = -1;

int Cluster(ClusterContext& context, const uint8_t* dib, size_t dibSize) {
    ImagePageWriter& writer = context.writer;
    DibIntake intake;
    // The compressor takes 40-byte headers; its layers are encoded without the scan's profile.
    if (const int code = intake.Read(dib, dibSize, false); code != PDF_OK) {
        HostLog::Write("GetImageInfoFromDIBData failed! error code is %d .\n", code);
        return code;
    }
    // Fills the scan that the callbacks read for size, resolution and depth, so it must come
    // before the compressor runs.
    intake.Describe(context.scan, writer.Settings().defaultResolution);
    if (context.scan.bitsPerPixel == 1)
        return kBilevel;
    // Loaded after the bilevel check, so a 1-bit scan does not need the module. library must stay
    // alive until the last use of its function pointers.
    ClusterLibrary library(ClusterLibrary::DefaultPath());
    if (!library.IsUsable()) {
        writer.SetColourClusterError("ColourCluster Dll load failed");
        return PDF_ERR_COLOUR_CLUSTER;
    }
    library.SetLogCallback()(HostLog::Current());
    const WriterSettings& settings = writer.Settings();
    HostLog::Write("ColorClustering start");
    const int32_t status =
        library.Cluster()(intake.Bytes(), static_cast<int32_t>(intake.Size()), &context, OnLayer,
                          settings.clusterSensitivity, settings.clusterCompressLevel);
    HostLog::Write("ColorClustering end");
    // The compressor must not keep the host's callback once it is unloaded.
    library.SetLogCallback()(nullptr);
    if (status != COLORCLUSTERING_OK) {
        const char* text = library.ErrorString()(status);
        writer.SetColourClusterError(text ? text : "");
        HostLog::Write("ColorClustering failed: %s", text ? text : "");
        return PDF_ERR_COLOUR_CLUSTER;
    }
    // The compressor can succeed although drawing a layer failed, so after an OK status the stored
    // result still decides.
    return context.result;
}

} // namespace

// The page is committed after the compressor has finished, so a failed run commits none; the
// partly drawn page goes with the context.
int MakeClusteredPage(ImagePageWriter& writer, const uint8_t* dib, size_t dibSize) {
    ClusterContext context{writer, ImageInfo(), nullptr, nullptr, nullptr, PDF_OK, ClusterGeometry()};
    const int result = Cluster(context, dib, dibSize);
    if (result == kBilevel) {
        HostLog::Write("Error code %d, change to call CreatePageFromDIBData", PDF_ERR_BIT_DEPTH);
        return CreatePageFromDIBData(writer, dib, dibSize);
    }
    if (result == PDF_OK && context.ownPage)
        return writer.CommitPage(std::move(context.ownPage));
    return result;
}

// Nullopt tells the caller that the scan is 1-bit and nothing was drawn. placementJson must not be
// null, since DrawBackground would then start a page of its own instead of using page.
std::optional<int> DrawClusteredImage(ImagePageWriter& writer, PDFPage& page, const char* placementJson,
                                      double x, double y, double width, double height, const uint8_t* dib,
                                      size_t dibSize) {
    ClusterContext context{writer, ImageInfo(), nullptr, &page, placementJson, PDF_OK, ClusterGeometry()};
    // The layers' boxes scale the scan's pixels into the placement's box from its lower-left corner.
    DibIntake intake;
    // This extra read is for the size alone, as the scales must be known before the callbacks run.
    // Its failure is not reported here: Cluster reads the same DIB again and logs and returns the
    // code.
    if (intake.Read(dib, dibSize, false) == PDF_OK) {
        ImageInfo scan;
        intake.Describe(scan, writer.Settings().defaultResolution);
        if (scan.width > 0 && scan.height > 0) {
            // fitted makes LayerBox use these scales instead of the resolution. The axes are
            // independent: a 2000 x 1000 scan in a 200 x 50 box gets 0.1 and 0.05.
            context.geometry.fitted = true;
            context.geometry.scaleX = width / scan.width;
            context.geometry.scaleY = height / scan.height;
            context.geometry.offsetX = x;
            context.geometry.offsetY = y;
        }
    }
    const int result = Cluster(context, dib, dibSize);
    if (result == kBilevel)
        return std::nullopt;
    return result;
}

} // namespace kestrel
