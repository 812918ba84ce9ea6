// One writer of the library behind a Python object: its pages and watermarks are known by numbers, so a
// number that was never given out, or whose page is written, is refused before the library sees a
// pointer. Every member locks the writer: Python threads may share the object while the GIL is released.
#pragma once

#include <kestrelpdf/kestrelpdf.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kpdfpy {

// How a list handed to a page-making call is read: paths, encoded images or packed DIBs.
enum class PageSource { Files, Images, Dibs };

class NativeWriter {
public:
    // A writer to path (or kept in memory without one); the code says why there is none.
    static std::pair<int, std::unique_ptr<NativeWriter>> Open(const std::optional<std::string>& config,
                                                              const std::optional<std::string>& path);
    ~NativeWriter();
    NativeWriter(const NativeWriter&) = delete;
    NativeWriter& operator=(const NativeWriter&) = delete;

    bool InMemory() const { return inMemory_; }
    bool Released();

    std::pair<int, int64_t> AddPage(double width, double height);
    int EndPage(int64_t page);
    int RotatePage(int64_t page, int degrees);
    int AddImage(int64_t page, const std::string& placement, std::string_view bytes, int compression,
                 bool dib);
    int AddText(int64_t page, const std::string& json, std::optional<std::string_view> font,
                const std::string& fontName);
    int AddPath(int64_t page, const std::string& json);
    int AddAnnotations(int64_t page, const std::string& json);
    int RegisterFont(std::string_view font, const std::string& fontName);

    int SetTextWatermark(const std::string& json, std::optional<std::string_view> font,
                         const std::string& fontName);
    int SetImageWatermark(const std::string& json, std::string_view png);
    int RemoveWatermark();
    std::pair<int, int64_t> NewImageWatermark(const std::string& json, std::string_view png);
    int PaintWatermark(int64_t page, int64_t watermark);
    int FreeWatermark(int64_t watermark);

    // One page per item (every page of a multi-page file).
    int MakePages(PageSource kind, const std::vector<std::string_view>& items);
    std::string ClusterError();

    int EndFile();
    // Finishes a memory writer's document and hands its bytes to sink, once (valid during the call).
    int TakeBytes(StreamCallback sink, void* userData);
    void Release();

private:
    struct Watermark {
        PdfWatermark* mark = nullptr;
        PdfWatermarkForm* form = nullptr;
    };

    explicit NativeWriter(PdfWriter* writer, bool inMemory) : writer_(writer), inMemory_(inMemory) {}
    PdfPage* Page(int64_t page) const;
    // A copy of font bytes that lives as long as the writer (null and 0 for none).
    std::pair<const unsigned char*, size_t> KeepFont(std::optional<std::string_view> font);
    void ReleaseLocked();

    std::mutex mutex_;
    PdfWriter* writer_;
    const bool inMemory_;
    int64_t nextId_ = 1;
    std::map<int64_t, PdfPage*> pages_;
    std::map<int64_t, Watermark> watermarks_;
    // Font bytes are used in place until the writer is released.
    std::deque<std::string> fonts_;
};

} // namespace kpdfpy
