/*
 * Numbers the connected groups of runs with a union-find over run indices. One pass joins each row
 * with the row directly above, and a second turns the roots into dense component numbers. Both
 * rely on runs sorted by row and, within a row, from left to right.
 */
#include "ComponentLabeler.h"

#include <numeric>

namespace colourclustering {
namespace {

class DisjointSets {
public:
    explicit DisjointSets(size_t count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), 0); }

    int32_t Find(int32_t item) {
        while (parent_[item] != item) {
            // Points the item at its grandparent, which shortens the path for later lookups.
            parent_[item] = parent_[parent_[item]];
            item = parent_[item];
        }
        return item;
    }

    void Join(int32_t a, int32_t b) {
        a = Find(a);
        b = Find(b);
        if (a != b) {
            // The smaller index stays the root, so roots come in first-seen order.
            if (a < b) {
                parent_[b] = a;
            } else {
                parent_[a] = b;
            }
        }
    }

private:
    std::vector<int32_t> parent_;
};

// Joins every run of one row with the runs of the row above that touch it, diagonals included.
void JoinRows(const StrokeRuns& runs, size_t above, size_t aboveEnd, size_t row, size_t rowEnd,
              DisjointSets& sets) {
    size_t first = above;
    for (size_t i = row; i < rowEnd; ++i) {
        // x1 is exclusive, so equality still touches diagonally: a run ending at 5 above has its
        // last pixel at 4, next to a run starting at 5. Skipped runs end too far left for later
        // runs of this row as well.
        while (first < aboveEnd && runs[first].x1 < runs[i].x0) {
            ++first;
        }
        for (size_t j = first; j < aboveEnd && runs[j].x0 <= runs[i].x1; ++j) {
            sets.Join(static_cast<int32_t>(i), static_cast<int32_t>(j));
        }
    }
}

} // namespace

RunLabels LabelComponents(const StrokeRuns& runs) {
    DisjointSets sets(runs.size());
    size_t rowStart = 0;
    size_t aboveStart = 0;
    size_t aboveEnd = 0;
    while (rowStart < runs.size()) {
        size_t rowEnd = rowStart;
        while (rowEnd < runs.size() && runs[rowEnd].y == runs[rowStart].y) {
            ++rowEnd;
        }
        // A row without runs leaves a gap in y, and nothing may be joined across it.
        if (aboveEnd > aboveStart && runs[aboveStart].y + 1 == runs[rowStart].y) {
            JoinRows(runs, aboveStart, aboveEnd, rowStart, rowEnd, sets);
        }
        aboveStart = rowStart;
        aboveEnd = rowEnd;
        rowStart = rowEnd;
    }
    RunLabels labels;
    labels.componentOfRun.resize(runs.size());
    std::vector<int32_t> componentOfRoot(runs.size(), -1);
    for (size_t i = 0; i < runs.size(); ++i) {
        const int32_t root = sets.Find(static_cast<int32_t>(i));
        // The first run of a component draws its number, so numbers follow scan order without
        // gaps.
        if (componentOfRoot[root] < 0) {
            componentOfRoot[root] = labels.componentCount++;
        }
        labels.componentOfRun[i] = componentOfRoot[root];
    }
    return labels;
}

} // namespace colourclustering
