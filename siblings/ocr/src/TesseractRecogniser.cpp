// The recogniser on libtesseract: one TessBaseAPI per recogniser, initialised once, given page after page.
#include "EngineModule.h"

#include "WordText.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <memory>
#include <new>
#include <string>
#include <type_traits>

namespace kestrelocr {

namespace {

// The engine's strings are its own, freed with delete[].
std::string TakeText(char* text) {
    // The array form of unique_ptr frees with delete[], also when building the string throws.
    std::unique_ptr<char[]> owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

PixelBox BoxAt(const tesseract::ResultIterator& at, tesseract::PageIteratorLevel level) {
    PixelBox box;
    at.BoundingBox(level, &box.left, &box.top, &box.right, &box.bottom);
    return box;
}

// The line's baseline, its letter height from the row attributes, and its words.
Line ReadLine(tesseract::ResultIterator& at) {
    Line line;
    line.box = BoxAt(at, tesseract::RIL_TEXTLINE);
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Without a baseline from the engine, the bottom edge of the line's box serves as a level one.
    if (at.Baseline(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2))
        line.baseline = Baseline{double(x1), double(y1), double(x2), double(y2)};
    else
        line.baseline = Baseline{double(line.box.left), double(line.box.bottom), double(line.box.right),
                                 double(line.box.bottom)};
    float rowHeight = 0, descenders = 0, ascenders = 0;
    at.RowAttributes(&rowHeight, &descenders, &ascenders);
    line.size = rowHeight;
    do {
        if (at.Empty(tesseract::RIL_WORD))
            continue;
        Word word;
        word.text = TrimmedWord(TakeText(at.GetUTF8Text(tesseract::RIL_WORD)));
        word.box = BoxAt(at, tesseract::RIL_WORD);
        word.confidence = at.Confidence(tesseract::RIL_WORD);
        if (!word.text.empty())
            line.words.push_back(std::move(word));
    } while (!at.IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD) &&
             at.Next(tesseract::RIL_WORD));
    return line;
}

// Walks blocks, lines and words with one iterator that ReadLine moves too. Lines without words and
// blocks without lines are dropped, so a page with nothing readable ends up with no blocks at all.
void ReadPage(tesseract::ResultIterator& at, PageText& text) {
    do {
        // In a do loop, continue goes to the condition, so the step to the next block is still
        // made.
        if (at.Empty(tesseract::RIL_BLOCK))
            continue;
        Block block;
        block.box = BoxAt(at, tesseract::RIL_BLOCK);
        do {
            if (at.Empty(tesseract::RIL_TEXTLINE))
                continue;
            Line line = ReadLine(at);
            if (!line.words.empty())
                block.lines.push_back(std::move(line));
        } while (!at.IsAtFinalElement(tesseract::RIL_BLOCK, tesseract::RIL_TEXTLINE) &&
                 at.Next(tesseract::RIL_TEXTLINE));
        if (!block.lines.empty())
            text.blocks.push_back(std::move(block));
    } while (at.Next(tesseract::RIL_BLOCK));
}

// Open has to succeed before Recognise is called; KestrelOcrOpenTesseract sees to that by handing
// out only opened recognisers. The engine is shared by all calls on one object, and each call sets
// an image, reads the results and clears them.
class TesseractRecogniser : public Recogniser {
public:
    bool Open(const Settings& settings, std::string& error) {
        // Checked here because the number is later cast to the engine's enumeration, which would
        // take any value.
        if (settings.pageSegmentation < 0 || settings.pageSegmentation >= tesseract::PSM_COUNT) {
            error = "the page segmentation mode is 0 to " + std::to_string(tesseract::PSM_COUNT - 1);
            return false;
        }
        if (settings.languages.empty()) {
            error = "no language given";
            return false;
        }
        // A null path leaves Tesseract to find its data folder by its own rules.
        const char* dataPath = settings.dataPath.empty() ? nullptr : settings.dataPath.c_str();
        if (api_.Init(dataPath, settings.languages.c_str(), tesseract::OEM_DEFAULT) != 0) {
            error = "the OCR data of \"" + settings.languages + "\" cannot be loaded";
            return false;
        }
        api_.SetPageSegMode(static_cast<tesseract::PageSegMode>(settings.pageSegmentation));
        // The engine's notes about a page (diacritics dropped, resolution guessed) are not the host's.
        api_.SetVariable("debug_file", "/dev/null");
        return true;
    }

    bool Recognise(const Bitmap& bitmap, PageText& text, std::string& error) override {
        // Emptied before any check, so a failed call does not leave the previous page's text with
        // the caller.
        text = PageText();
        // The pixel size is checked before it is used as a divisor. Dividing the stride avoids a
        // product that could overflow: at 3 bytes a pixel and width 100, a stride of 299 gives 99
        // and is refused, while 300 passes.
        if (!bitmap.pixels || bitmap.width <= 0 || bitmap.height <= 0 ||
            (bitmap.bytesPerPixel != 1 && bitmap.bytesPerPixel != 3) ||
            bitmap.stride / bitmap.bytesPerPixel < bitmap.width) {
            error = "not a grey or RGB bitmap";
            return false;
        }
        api_.SetImage(bitmap.pixels, bitmap.width, bitmap.height, bitmap.bytesPerPixel, bitmap.stride);
        // The resolution belongs to the image, so it is set after SetImage; 300 is assumed when
        // the bitmap does not tell its own.
        api_.SetSourceResolution(bitmap.dpi > 0 ? bitmap.dpi : 300);
        const int failed = api_.Recognize(nullptr);
        std::unique_ptr<tesseract::ResultIterator> at(failed ? nullptr : api_.GetIterator());
        if (failed) {
            api_.Clear();
            error = "the OCR engine failed on the page";
            return false;
        }
        // From here on the call succeeds. When the engine gives no iterator, the page has its size
        // and no blocks.
        text.width = bitmap.width;
        text.height = bitmap.height;
        if (at)
            ReadPage(*at, text);
        // The iterator points into the results that Clear frees, so it has to go first.
        at.reset();
        // The engine keeps nothing of the page for the next one.
        api_.Clear();
        return true;
    }

private:
    tesseract::TessBaseAPI api_;
};

} // namespace

} // namespace kestrelocr

// C linkage keeps the name unmangled so that dlsym can find it, and default visibility exports it.
// Both pointers must be valid. The caller owns the result; on null, error holds the reason.
extern "C" __attribute__((visibility("default"))) kestrelocr::Recogniser*
KestrelOcrOpenTesseract(const kestrelocr::Settings* settings, std::string* error) {
    // Exceptions end here and become a null result with a message, since the caller on the other
    // side of the module expects only those.
    try {
        auto recogniser = std::make_unique<kestrelocr::TesseractRecogniser>();
        if (!recogniser->Open(*settings, *error))
            return nullptr;
        // Ownership passes to Recogniser::Open, which puts the pointer into a unique_ptr again.
        return recogniser.release();
    } catch (const std::bad_alloc&) {
        *error = "out of memory";
    } catch (...) {
        *error = "the OCR engine failed to start";
    }
    return nullptr;
}

// The loader casts the address from dlsym without any check of its type, so a signature that
// drifted apart would only show as a broken call; this stops the build instead.
static_assert(std::is_same<decltype(&KestrelOcrOpenTesseract), KestrelOcrOpenFunction>::value,
              "the module's function is the one the library looks up");
