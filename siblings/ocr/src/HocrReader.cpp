// hOCR as a stream of tags and character data: no tree is built, only the stack of open elements and
// what each one stands for, so malformed markup costs nothing more than well-formed markup.
#include "kestrelocr/Hocr.h"

#include "HocrTitle.h"
#include "MarkupScanner.h"
#include "WordText.h"

#include <algorithm>
#include <vector>

namespace kestrelocr {

namespace {

// Turns the items of a markup scanner into pages of blocks, lines and words. ReadHocr feeds start
// tags, end tags and character data in document order to HocrBuilder, which appends straight to
// the caller's vector and keeps flags for which of the last block, line and word are still open.
// Finish has to run before the pages are tidied, because closing a word is what trims its text.
// After that each page must have a size, lines and blocks without words go, and lines without a
// box get one from their words. Every failure leaves the caller's pages empty.
constexpr size_t kLargestDocument = size_t(256) << 20;
constexpr size_t kDeepestNesting = 512;
constexpr size_t kMostPages = 100000;
constexpr size_t kMostWords = 4000000;
constexpr size_t kLongestWord = 4096;

enum class Role { Other, Page, Block, Line, Word };

// The last class with a known name wins: "ocr_line ocrx_word" gives Word. Repeated spaces yield
// empty names, which match nothing, and no class at all gives Other.
Role RoleOf(const std::string& classes) {
    Role role = Role::Other;
    size_t start = 0;
    while (start < classes.size()) {
        size_t end = classes.find_first_of(" \t\r\n", start);
        if (end == std::string::npos)
            end = classes.size();
        const std::string name = classes.substr(start, end - start);
        if (name == "ocr_page")
            role = Role::Page;
        else if (name == "ocr_carea" || name == "ocrx_block")
            role = Role::Block;
        else if (name == "ocr_line" || name == "ocrx_line" || name == "ocr_textfloat" ||
                 name == "ocr_header" || name == "ocr_caption")
            role = Role::Line;
        else if (name == "ocrx_word")
            role = Role::Word;
        start = end + 1;
    }
    return role;
}

struct OpenElement {
    std::string tag;
    Role role;
};

class HocrBuilder {
public:
    explicit HocrBuilder(std::vector<PageText>& pages) : pages_(pages) {}

    bool Open(const MarkupTag& tag) {
        const Role role = RoleOf(tag.Attribute("class"));
        const HocrTitle title = HocrTitle::Parse(tag.Attribute("title"));
        switch (role) {
        case Role::Page:
            // Tested before the page is added, so exactly kMostPages are accepted.
            if (pages_.size() >= kMostPages)
                return false;
            pages_.emplace_back();
            inWord_ = inLine_ = lineMadeHere_ = inBlock_ = blockMadeHere_ = false;
            if (title.box) {
                // The right and bottom edges serve as the size, not Width() and Height(): boxes
                // inside the page are kept in the same coordinates, unshifted, even when the
                // page's bbox does not start at 0.
                pages_.back().width = title.box->right;
                pages_.back().height = title.box->bottom;
            }
            break;
        case Role::Block:
            if (PageText* page = CurrentPage())
                page->blocks.push_back(Block{title.box.value_or(PixelBox()), {}});
            // Clearing blockMadeHere_ keeps this block open when a line in it closes; it then
            // lasts until its own end tag.
            inWord_ = inLine_ = lineMadeHere_ = blockMadeHere_ = false;
            inBlock_ = true;
            break;
        case Role::Line:
            StartLine(title.box.value_or(PixelBox()), title);
            break;
        case Role::Word:
            // Counts word elements as they open, including those later dropped for lack of a box
            // or text, so the work stays bounded too.
            if (++words_ > kMostWords)
                return false;
            StartWord(title);
            break;
        case Role::Other:
            break;
        }
        if (!tag.selfClosing && !tag.IsVoid()) {
            if (open_.size() >= kDeepestNesting)
                return false;
            // Elements of role Other are stacked as well: End needs them to match end tags to the
            // right element.
            open_.push_back(OpenElement{tag.name, role});
        } else {
            // No end tag will follow, so the role ends at once; a self-closed word has no text and
            // is removed again here.
            Close(role);
        }
        return true;
    }

    // Closes the innermost open element of that name and every one inside it; an end tag that matches
    // nothing open is left alone.
    void End(const std::string& name) {
        // With html, div, span open, an end tag for div closes span, then div, and leaves html.
        // The depth limit bounds this search.
        for (size_t at = open_.size(); at-- > 0;) {
            if (open_[at].tag != name)
                continue;
            while (open_.size() > at) {
                Close(open_.back().role);
                open_.pop_back();
            }
            return;
        }
    }

    void Characters(const std::string& text) {
        // A piece that would take the word past kLongestWord bytes is dropped whole, not cut, so
        // no UTF-8 sequence is split here; a shorter piece after it may still fit.
        if (Word* word = CurrentWord(); word && word->text.size() + text.size() <= kLongestWord)
            word->text += text;
    }

    void Finish() {
        while (!open_.empty()) {
            Close(open_.back().role);
            open_.pop_back();
        }
    }

private:
    PageText* CurrentPage() { return pages_.empty() ? nullptr : &pages_.back(); }

    // While a word is open, it is the last word of the last line of the last block: anything that starts
    // a line, block or page ends it first.
    Word* CurrentWord() { return inWord_ ? &pages_.back().blocks.back().lines.back().words.back() : nullptr; }

    Block& CurrentBlock(PageText& page) {
        // A block made here has no element of its own, so blockMadeHere_ tells Close to end it
        // with the next line element that closes.
        if (!inBlock_ || page.blocks.empty()) {
            page.blocks.emplace_back();
            inBlock_ = true;
            blockMadeHere_ = true;
        }
        return page.blocks.back();
    }

    void StartLine(const PixelBox& box, const HocrTitle& title) {
        PageText* page = CurrentPage();
        if (!page)
            return;
        Line line;
        line.box = box;
        line.baseline = title.LineBaseline(box);
        line.size = title.size.value_or(0);
        inWord_ = false;
        CurrentBlock(*page).lines.push_back(std::move(line));
        inLine_ = true;
    }

    void StartWord(const HocrTitle& title) {
        PageText* page = CurrentPage();
        // A word without a bbox is not stored.
        if (!page || !title.box)
            return;
        if (!inLine_) {
            // The loose word's title also supplies the line's box, baseline and size. Its line
            // ends with the word, so two loose words in a row get two lines, but share a block.
            StartLine(*title.box, title);
            lineMadeHere_ = true;
        }
        // inLine_ implies that the current block has a line, so back() is valid; whatever starts a
        // block or page must clear the flag.
        Line& line = CurrentBlock(*page).lines.back();
        line.words.push_back(Word{{}, *title.box, title.confidence.value_or(0)});
        inWord_ = true;
    }

    void Close(Role role) {
        switch (role) {
        case Role::Word:
            if (Word* word = CurrentWord()) {
                word->text = TrimmedWord(word->text);
                // Has to happen while inWord_ is still set, since only then is the last word of
                // the last line the one being closed.
                if (word->text.empty())
                    pages_.back().blocks.back().lines.back().words.pop_back();
            }
            inWord_ = false;
            if (lineMadeHere_)
                inLine_ = lineMadeHere_ = false;
            break;
        case Role::Line:
            inWord_ = false;
            inLine_ = lineMadeHere_ = false;
            if (blockMadeHere_)
                inBlock_ = blockMadeHere_ = false;
            break;
        case Role::Block:
        case Role::Page:
            inWord_ = inLine_ = lineMadeHere_ = inBlock_ = blockMadeHere_ = false;
            break;
        case Role::Other:
            break;
        }
    }

    std::vector<PageText>& pages_;
    std::vector<OpenElement> open_;
    bool inWord_ = false, inLine_ = false, lineMadeHere_ = false, inBlock_ = false, blockMadeHere_ = false;
    size_t words_ = 0;
};

// A line without a bbox of its own takes its words' box, its baseline at their foot.
void BoundLine(Line& line) {
    if (line.box.Width() > 0 && line.box.Height() > 0)
        return;
    line.box = line.words.front().box;
    for (const Word& word : line.words) {
        line.box.left = std::min(line.box.left, word.box.left);
        line.box.top = std::min(line.box.top, word.box.top);
        line.box.right = std::max(line.box.right, word.box.right);
        line.box.bottom = std::max(line.box.bottom, word.box.bottom);
    }
    line.baseline = Baseline{double(line.box.left), double(line.box.bottom), double(line.box.right),
                             double(line.box.bottom)};
}

// Lines and blocks left without words are dropped.
void DropEmpty(PageText& page) {
    std::vector<Block> blocks;
    for (Block& block : page.blocks) {
        std::vector<Line> lines;
        for (Line& line : block.lines)
            if (!line.words.empty()) {
                BoundLine(line);
                lines.push_back(std::move(line));
            }
        block.lines = std::move(lines);
        if (!block.lines.empty())
            blocks.push_back(std::move(block));
    }
    page.blocks = std::move(blocks);
}

} // namespace

bool ReadHocr(const std::string& document, std::vector<PageText>& pages, std::string& error) {
    pages.clear();
    if (document.size() > kLargestDocument) {
        error = "the hOCR file is larger than " + std::to_string(kLargestDocument >> 20) + " MB";
        return false;
    }
    HocrBuilder builder(pages);
    MarkupScanner scanner(document);
    bool withinLimits = true;
    // withinLimits is tested first, so nothing more is scanned once Open refuses a tag.
    for (MarkupScanner::Item item; withinLimits && scanner.Next(item);) {
        if (item.kind == MarkupScanner::Item::Kind::StartTag)
            withinLimits = builder.Open(item.tag);
        else if (item.kind == MarkupScanner::Item::Kind::EndTag)
            builder.End(item.tag.name);
        else
            builder.Characters(item.text);
    }
    builder.Finish();
    if (!withinLimits) {
        pages.clear();
        error = "the hOCR file holds more pages, words or nesting than a page can";
        return false;
    }
    if (pages.empty()) {
        error = "the hOCR file has no ocr_page";
        return false;
    }
    for (PageText& page : pages) {
        if (page.width <= 0 || page.height <= 0) {
            // Clearing ends the loop's range, so the return must follow at once. One page without
            // a size fails the whole document.
            pages.clear();
            error = "an ocr_page of the hOCR file has no bbox";
            return false;
        }
        DropEmpty(page);
    }
    return true;
}

} // namespace kestrelocr
