/*
 * Wraps one library writer in an object that several threads may call, with mutex_ letting one
 * call at a time through. Open creates the writer; pages and watermarks are then known to the
 * caller by number, and the maps pages_ and watermarks_ turn the numbers back into library
 * handles. An unknown number or a released writer gives PDF_ERR_INVALID_ARGUMENT instead of
 * reaching the library. EndPage retires a page's number, and ReleaseLocked frees the writer and
 * forgets the handles and fonts together.
 */
#include "NativeWriter.h"

#include "LogLines.h"

#include <cstring>

namespace kpdfpy {

namespace {

using Bytes = const unsigned char*;

Bytes BytesOf(std::string_view view) {
    return reinterpret_cast<Bytes>(view.data());
}

// Lives on the stack of MakePages and points at its items, so it is valid only during that call.
struct SourceList {
    PageSource kind;
    const std::vector<std::string_view>* items;
};

// Hands item index of the list to the library: a path with its terminating zero, or the bytes.
int SupplyItem(void* userData, void** buffer, size_t* size, BufferAllocator allocator, unsigned int,
               unsigned int index) {
    const auto* list = static_cast<const SourceList*>(userData);
    const std::string_view item = (*list->items)[index];
    // Unlike a document path in the reader, the terminator is counted here: "a.png" reports 6
    // bytes as a file name, while 5 bytes of image data report 5. The index is used as it comes,
    // so it must be below the count given to the library.
    const size_t length = item.size() + (list->kind == PageSource::Files ? 1 : 0);
    if (allocator(buffer, length) != PDF_OK)
        return PDF_ERR_NO_MEMORY;
    std::memcpy(*buffer, item.data(), item.size());
    if (list->kind == PageSource::Files)
        static_cast<char*>(*buffer)[item.size()] = '\0';
    *size = length;
    return PDF_OK;
}

} // namespace

std::pair<int, std::unique_ptr<NativeWriter>> NativeWriter::Open(const std::optional<std::string>& config,
                                                                 const std::optional<std::string>& path) {
    ClearLogLines();
    int code = PDF_OK;
    // A missing config is passed as null. A missing path selects the in-memory writer, which the
    // object remembers through !path.
    const char* json = config ? config->c_str() : nullptr;
    PdfWriter* writer = path ? PDFInitForFileFromJsonString(json, path->c_str(), RecordLogLine, &code)
                             : PDFInitFromJsonString(json, RecordLogLine, &code);
    // A null writer is a failure even if the code was left at PDF_OK, so the caller gets a real
    // error code with the null pointer.
    if (!writer)
        return {code == PDF_OK ? PDF_ERR_WRITER : code, nullptr};
    return {PDF_OK, std::unique_ptr<NativeWriter>(new NativeWriter(writer, !path))};
}

// Takes no lock, as no other thread may still be using an object that is being destroyed. After an
// earlier Release this does nothing.
NativeWriter::~NativeWriter() {
    ReleaseLocked();
}

bool NativeWriter::Released() {
    std::lock_guard<std::mutex> lock(mutex_);
    return writer_ == nullptr;
}

// Takes no lock itself: the caller must hold mutex_, and go on holding it while it uses the
// handle. Null stands for a number that was not given out or whose page has ended.
PdfPage* NativeWriter::Page(int64_t page) const {
    const auto found = pages_.find(page);
    return found == pages_.end() ? nullptr : found->second;
}

// Returns the address and size of the new entry in fonts_, not of the argument. The entries stay
// until ReleaseLocked clears them, after the writer is gone. A missing or empty font gives null
// and 0, and nothing is stored. The caller must hold mutex_.
std::pair<const unsigned char*, size_t> NativeWriter::KeepFont(std::optional<std::string_view> font) {
    if (!font || font->empty())
        return {nullptr, 0};
    fonts_.emplace_back(*font);
    return {BytesOf(fonts_.back()), fonts_.back().size()};
}

std::pair<int, int64_t> NativeWriter::AddPage(double width, double height) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLogLines();
    PdfPage* page = writer_ ? AddPdfPage(writer_, width, height) : nullptr;
    if (!page)
        return {PDF_ERR_INVALID_ARGUMENT, 0};
    // Pages and watermarks draw on the same counter, so a page's number can't be mistaken for a
    // watermark's. A failed call uses up no number.
    pages_[nextId_] = page;
    return {PDF_OK, nextId_++};
}

int NativeWriter::EndPage(int64_t page) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLogLines();
    PdfPage* handle = Page(page);
    if (!writer_ || !handle)
        return PDF_ERR_INVALID_ARGUMENT;
    // Erased before the library call, so the number is spent whatever the result, and a second
    // EndPage with it is refused here.
    pages_.erase(page);
    return EndWritePdfPage(writer_, handle);
}

int NativeWriter::RotatePage(int64_t page, int degrees) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLogLines();
    PdfPage* handle = Page(page);
    return writer_ && handle ? SetPdfPageRotate(writer_, handle, degrees) : PDF_ERR_INVALID_ARGUMENT;
}

int NativeWriter::AddImage(int64_t page, const std::string& placement, std::string_view bytes,
                           int compression, bool dib) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLogLines();
    PdfPage* handle = Page(page);
    if (!writer_ || !handle)
        return PDF_ERR_INVALID_ARGUMENT;
    // The DIB call takes its size as an int, so larger data is refused before the cast. The call
    // for image files takes the full size.
    if (dib)
        return bytes.size() > 0x7fffffff ? PDF_ERR_IMAGE_LOAD
                                         : AddDIBToPage(writer_, handle, placement.c_str(), BytesOf(bytes),
                                                        static_cast<int>(bytes.size()), compression);
    return AddImageToPage(writer_, handle, placement.c_str(), BytesOf(bytes), bytes.size(), compression);
}

int NativeWriter::AddText(int64_t page, const std::string& json, std::optional<std::string_view> font,
                          const std::string& fontName) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLogLines();
    PdfPage* handle = Page(page);
    if (!writer_ || !handle)
        return PDF_ERR_INVALID_ARGUMENT;
    // Without a font the library gets null and 0 and has just the name to go by.
    const auto [bytes, size] = KeepFont(font);
    return AddTextToPage(writer_, handle, json.c_str(), bytes, size, fontName.c_str());
}

int NativeWriter::AddPath(int64_t page, const std::string& json) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLogLines();
    PdfPage* handle = Page(page);
    return writer_ && handle ? AddPathToPage(writer_, handle, json.c_str()) : PDF_ERR_INVALID_ARGUMENT;
}

int NativeWriter::AddAnnotations(int64_t page, const std::string& json) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLogLines();
    PdfPage* handle = Page(page);
    return writer_ && handle ? AddAnnotationToPage(writer_, handle, json.c_str()) : PDF_ERR_INVALID_ARGUMENT;
}

int NativeWriter::RegisterFont(std::string_view font, const std::string& fontName) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLogLines();
    // An empty font is an error here, while AddText and SetTextWatermark accept one as "no font
    // given".
    if (!writer_ || font.empty())
        return PDF_ERR_INVALID_ARGUMENT;
    const auto [bytes, size] = KeepFont(font);
    return RegisterFontFromFileStream(writer_, bytes, size, fontName.c_str());
}

int NativeWriter::SetTextWatermark(const std::string& json, std::optional<std::string_view> font,
                                   const std::string& fontName) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLogLines();
    if (!writer_)
        return PDF_ERR_INVALID_ARGUMENT;
    const auto [bytes, size] = KeepFont(font);
    // The leading :: picks the library's function; without it the name would mean this method.
    return ::SetTextWatermark(writer_, json.c_str(), bytes, size, fontName.c_str());
}

int NativeWriter::SetImageWatermark(const std::string& json, std::string_view png) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLogLines();
    return writer_ ? ::SetImageWatermark(writer_, json.c_str(), BytesOf(png), png.size())
                   : PDF_ERR_INVALID_ARGUMENT;
}

int NativeWriter::RemoveWatermark() {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLogLines();
    return writer_ ? ::RemoveWatermark(writer_) : PDF_ERR_INVALID_ARGUMENT;
}

std::pair<int, int64_t> NativeWriter::NewImageWatermark(const std::string& json, std::string_view png) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLogLines();
    if (!writer_)
        return {PDF_ERR_INVALID_ARGUMENT, 0};
    int code = PDF_OK;
    PdfWatermark* mark = ::NewImageWatermark(writer_, json.c_str(), BytesOf(png), png.size(), &code);
    // Falls back to a fixed error when the library gives no mark but leaves the code at PDF_OK.
    if (!mark)
        return {code == PDF_OK ? PDF_ERR_INVALID_ARGUMENT : code, 0};
    // The form is written once, for every page the watermark is painted on.
    PdfWatermarkForm* form = NewWatermarkFormXObject(writer_, mark, &code);
    if (!form) {
        // The mark is not in watermarks_ yet, so no later FreeWatermark could reach it. It is
        // freed here, with null for the form that was not made.
        FreeWatermarkAndFormXObject(writer_, mark, nullptr);
        return {code == PDF_OK ? PDF_ERR_IMAGE_LOAD : code, 0};
    }
    // Mark and form are stored as a pair because painting and freeing need both.
    watermarks_[nextId_] = Watermark{mark, form};
    return {PDF_OK, nextId_++};
}

int NativeWriter::PaintWatermark(int64_t page, int64_t watermark) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLogLines();
    PdfPage* handle = Page(page);
    // The same number can be painted on any number of pages until FreeWatermark removes it.
    const auto found = watermarks_.find(watermark);
    if (!writer_ || !handle || found == watermarks_.end())
        return PDF_ERR_INVALID_ARGUMENT;
    return AddImageWatermarkToPage(writer_, handle, found->second.mark, found->second.form);
}

int NativeWriter::FreeWatermark(int64_t watermark) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = watermarks_.find(watermark);
    if (!writer_ || found == watermarks_.end())
        return PDF_ERR_INVALID_ARGUMENT;
    FreeWatermarkAndFormXObject(writer_, found->second.mark, found->second.form);
    // Erasing the entry makes a second call with this number fail instead of freeing the handles
    // twice.
    watermarks_.erase(found);
    return PDF_OK;
}

int NativeWriter::MakePages(PageSource kind, const std::vector<std::string_view>& items) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLogLines();
    if (!writer_)
        return PDF_ERR_INVALID_ARGUMENT;
    // No items means nothing to do and counts as success, though a released writer has already
    // been refused above.
    if (items.empty())
        return PDF_OK;
    // The library counts items in an unsigned int, so a longer list would be cut short by the cast
    // below.
    if (items.size() > 0xffffffffu)
        return PDF_ERR_INVALID_ARGUMENT;
    // The library fetches the items one by one through SupplyItem, which gets this list as its
    // user data.
    SourceList list{kind, &items};
    const auto count = static_cast<unsigned int>(items.size());
    switch (kind) {
    case PageSource::Files:
        return CreatePageFromImageFile(writer_, &list, count, SupplyItem);
    case PageSource::Images:
        return CreatePageFromImageFileStream(writer_, &list, count, SupplyItem);
    // Leaves the switch for the DIB call below, so the function returns a value on every path.
    case PageSource::Dibs:
        break;
    }
    return CreatePageFromImageDIB(writer_, &list, count, SupplyItem);
}

std::string NativeWriter::ClusterError() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The string is built while the lock is held, so a Release on another thread can't free the
    // writer in between. After a release it is empty.
    return writer_ ? GetColourClusterErrorString(writer_) : "";
}

int NativeWriter::EndFile() {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLogLines();
    return writer_ ? EndPdfFile(writer_) : PDF_ERR_INVALID_ARGUMENT;
}

// The sink runs with mutex_ held. It must not call back into this writer, since a std::mutex can't
// be locked twice by one thread.
int NativeWriter::TakeBytes(StreamCallback sink, void* userData) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLogLines();
    return writer_ ? GetPdfStream(writer_, sink, userData) : PDF_ERR_INVALID_ARGUMENT;
}

void NativeWriter::Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    ReleaseLocked();
}

// The caller holds mutex_, or is the destructor. A second call finds writer_ null and returns.
void NativeWriter::ReleaseLocked() {
    if (!writer_)
        return;
    // The writer frees its pages, watermarks and forms itself.
    ReleasePdf(writer_);
    // From here on the methods see a released writer. The maps are just emptied, as their handles
    // died with it, and the fonts go last so that they are still there while ReleasePdf runs.
    writer_ = nullptr;
    pages_.clear();
    watermarks_.clear();
    fonts_.clear();
}

} // namespace kpdfpy
