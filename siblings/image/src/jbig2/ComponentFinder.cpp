#include "jbig2/ComponentFinder.h"

#include "jbig2/BilevelImage.h"

#include <algorithm>

namespace kimg {
namespace {

struct Run {
    int y, start, end; // black pixels start..end-1 of row y
};

// The first pixel at or after `start` whose value is `black`, or the width when there is none.
int nextPixel(const uint8_t* row, int width, int start, bool black) {
    if (start >= width)
        return width;
    const unsigned flip = black ? 0 : 0xFF;
    size_t byte = size_t(start) >> 3;
    const size_t bytes = (size_t(width) + 7) / 8;
    unsigned value = ((row[byte] ^ flip) & (0xFFu >> (start & 7)));
    while (value == 0) {
        if (++byte == bytes)
            return width;
        value = row[byte] ^ flip;
    }
    const int found = int(byte * 8) + __builtin_clz(value) - 24;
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
        if (a != b)
            parent_[size_t(std::max(a, b))] = std::min(a, b);
    }

private:
    std::vector<int> parent_;
};

} // namespace

bool findComponents(const BilevelImage& image, size_t maxRuns, std::vector<ComponentBox>& boxes) {
    std::vector<Run> runs;
    DisjointSets sets;
    size_t previousBegin = 0, previousEnd = 0;
    for (int y = 0; y < image.height(); ++y) {
        const size_t begin = runs.size();
        appendRunsOfRow(image, y, runs);
        if (runs.size() > maxRuns)
            return false;
        size_t above = previousBegin;
        for (size_t r = begin; r < runs.size(); ++r) {
            const Run run = runs[r];
            const int id = sets.add();
            // Runs of the row above that touch this one, diagonals included.
            while (above < previousEnd && runs[above].end < run.start)
                ++above;
            for (size_t a = above; a < previousEnd && runs[a].start <= run.end; ++a)
                sets.unite(id, int(a));
        }
        previousBegin = begin;
        previousEnd = runs.size();
    }
    std::vector<int> boxOf(runs.size(), -1);
    boxes.clear();
    std::vector<int> right, bottom;
    for (size_t i = 0; i < runs.size(); ++i) {
        const int root = sets.find(int(i));
        if (boxOf[size_t(root)] < 0) {
            boxOf[size_t(root)] = int(boxes.size());
            boxes.push_back({runs[i].start, runs[i].y, 0, 0});
            right.push_back(runs[i].end);
            bottom.push_back(runs[i].y + 1);
        }
        const size_t b = size_t(boxOf[size_t(root)]);
        boxes[b].x = std::min(boxes[b].x, runs[i].start);
        right[b] = std::max(right[b], runs[i].end);
        bottom[b] = std::max(bottom[b], runs[i].y + 1);
    }
    for (size_t b = 0; b < boxes.size(); ++b) {
        boxes[b].width = right[b] - boxes[b].x;
        boxes[b].height = bottom[b] - boxes[b].y;
    }
    return true;
}

} // namespace kimg
