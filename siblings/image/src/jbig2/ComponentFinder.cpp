/*
 * Finds groups of black pixels that touch, diagonals included, by working on horizontal runs
 * instead of single pixels. findComponents scans the rows top to bottom and joins each run in
 * DisjointSets with the runs it touches in the row above. It then numbers the sets and sorts the
 * runs by component, so that the boxes, the pixel counts and Components::bitmap can read a
 * component as one contiguous range.
 */
#include "jbig2/ComponentFinder.h"

#include "jbig2/BilevelImage.h"

#include <algorithm>

namespace kimg {
namespace {

using Run = Components::Run;

// The first pixel at or after `start` whose value is `black`, or the width when there is none.
int nextPixel(const uint8_t* row, int width, int start, bool black) {
    if (start >= width)
        return width;
    const unsigned flip = black ? 0 : 0xFF;
    size_t byte = size_t(start) >> 3;
    const size_t bytes = (size_t(width) + 7) / 8;
    // Drops the pixels left of start: start 10 lies in byte 1 and leaves the mask 0x3F.
    unsigned value = ((row[byte] ^ flip) & (0xFFu >> (start & 7)));
    while (value == 0) {
        if (++byte == bytes)
            return width;
        value = row[byte] ^ flip;
    }
    const int found = int(byte * 8) + __builtin_clz(value) - 24;
    // A search for white can hit the zero padding bits past the width, hence the cap.
    return found < width ? found : width;
}

void appendRunsOfRow(const BilevelImage& image, int y, std::vector<Run>& runs) {
    const uint8_t* row = image.row(y);
    for (int x = nextPixel(row, image.width(), 0, true); x < image.width();) {
        const int end = nextPixel(row, image.width(), x, false);
        runs.push_back({y, x, end});
        x = nextPixel(row, image.width(), end, true);
    }
}

class DisjointSets {
public:
    // Called once for each run in order, so a set's id equals the run's index in the list; the
    // unite call in findComponents depends on that.
    int add() {
        parent_.push_back(int(parent_.size()));
        return parent_.back();
    }
    int find(int i) {
        while (parent_[size_t(i)] != i)
            i = parent_[size_t(i)] = parent_[size_t(parent_[size_t(i)])];
        return i;
    }
    void unite(int a, int b) {
        a = find(a);
        b = find(b);
        // The smaller index becomes the parent, so parents never exceed their children and find
        // ends at the component's first run.
        if (a != b)
            parent_[size_t(std::max(a, b))] = std::min(a, b);
    }

private:
    std::vector<int> parent_;
};

} // namespace

bool findComponents(const BilevelImage& image, size_t maxRuns, Components& components) {
    std::vector<Run> runs;
    DisjointSets sets;
    size_t previousBegin = 0, previousEnd = 0;
    for (int y = 0; y < image.height(); ++y) {
        const size_t begin = runs.size();
        appendRunsOfRow(image, y, runs);
        // Gives up before the output object is touched, so the caller's components stay as they
        // were.
        if (runs.size() > maxRuns)
            return false;
        size_t above = previousBegin;
        for (size_t r = begin; r < runs.size(); ++r) {
            const Run run = runs[r];
            const int id = sets.add();
            // Runs of the row above that touch this one, diagonals included.
            while (above < previousEnd && runs[above].end < run.start)
                ++above;
            // Run ends are exclusive, so equality means a diagonal touch: 2..5 above and 5..7 here
            // meet at pixels 4 and 5. The cursor stays put, as a long upper run may also touch the
            // next one.
            for (size_t a = above; a < previousEnd && runs[a].start <= run.end; ++a)
                sets.unite(id, int(a));
        }
        previousBegin = begin;
        previousEnd = runs.size();
    }
    // Number the components in the order of their first run, then group the runs by component.
    std::vector<int> indexOfRoot(runs.size(), -1), componentOfRun(runs.size());
    std::vector<size_t> counts;
    for (size_t i = 0; i < runs.size(); ++i) {
        int& index = indexOfRoot[size_t(sets.find(int(i)))];
        if (index < 0) {
            index = int(counts.size());
            counts.push_back(0);
        }
        componentOfRun[i] = index;
        ++counts[size_t(index)];
    }
    const size_t count = counts.size();
    components.first_.assign(count + 1, 0);
    // Running totals: counts 2, 3, 1 give 0, 2, 5, 6, and component c owns the runs from entry c
    // up to entry c + 1.
    for (size_t c = 0; c < count; ++c)
        components.first_[c + 1] = components.first_[c] + counts[c];
    components.runs_.resize(runs.size());
    // Filling in scan order keeps each component's runs sorted by row, which the top and bottom
    // below rely on.
    std::vector<size_t> next(components.first_.begin(), components.first_.end() - 1);
    for (size_t i = 0; i < runs.size(); ++i)
        components.runs_[next[size_t(componentOfRun[i])]++] = runs[i];
    components.boxes_.resize(count);
    components.pixels_.assign(count, 0);
    for (size_t c = 0; c < count; ++c) {
        int left = image.width(), right = 0;
        for (const Run* run = components.runsBegin(c); run != components.runsEnd(c); ++run) {
            left = std::min(left, run->start);
            right = std::max(right, run->end);
            components.pixels_[c] += uint32_t(run->end - run->start);
        }
        const int top = components.runsBegin(c)->y, bottom = (components.runsEnd(c) - 1)->y + 1;
        components.boxes_[c] = {left, top, right - left, bottom - top};
    }
    return true;
}

BilevelImage Components::bitmap(size_t i) const {
    const ComponentBox& b = boxes_[i];
    BilevelImage bitmap(b.width, b.height);
    for (const Run* run = runsBegin(i); run != runsEnd(i); ++run)
        bitmap.setRun(run->y - b.y, run->start - b.x, run->end - b.x);
    return bitmap;
}

} // namespace kimg
