/*
 * Measures how uniform the colour is beside each stroke component. A first pass over the runs
 * files up to two samples per run under the run's component; a second reduces each component's
 * samples to a median colour and a flat share. labels.componentOfRun is read by run index, so it
 * must match runs, and its values must index components.
 */
#include "StrokeSurround.h"

#include "ColourMath.h"

#include <algorithm>

namespace colourclustering {
namespace {

// Reorders the values and needs at least one. An even count gives the upper middle: 1, 2, 3, 4
// gives 3.
int MedianOf(std::vector<int>& values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

// One pixel beside a run: its colour, or none when it lies on another stroke (a neighbouring letter),
// which counts as flat.
struct Beside {
    YccColour colour;
    bool stroke = false;
};

float FlatShare(const std::vector<Beside>& beside, int tolerance, YccColour& median) {
    std::vector<int> channel;
    const auto medianOf = [&](int YccColour::*part) {
        channel.clear();
        for (const Beside& b : beside) {
            if (!b.stroke) {
                channel.push_back(b.colour.*part);
            }
        }
        return MedianOf(channel);
    };
    const auto flat = std::count_if(beside.begin(), beside.end(), [](const Beside& b) { return b.stroke; });
    // Must come before the medians: with strokes only, channel would be empty. The caller's median
    // then stays as it was.
    if (static_cast<size_t>(flat) == beside.size()) {
        return 1.0f;
    }
    median = {medianOf(&YccColour::y), medianOf(&YccColour::cb), medianOf(&YccColour::cr)};
    const auto near = std::count_if(beside.begin(), beside.end(), [&](const Beside& b) {
        return !b.stroke && YccDistance(b.colour, median) <= tolerance;
    });
    // With 10 samples, 2 on strokes and 5 near the median, the share is 0.7.
    return static_cast<float>(flat + near) / static_cast<float>(beside.size());
}

} // namespace

void MeasureSurrounds(const ScanImage& scan, const StrokeRuns& runs, const RunLabels& labels, int margin,
                      int tolerance, int minimumArea, std::vector<StrokeComponent>& components) {
    std::vector<std::vector<Beside>> beside(components.size());
    const auto take = [&](std::vector<Beside>& samples, int x, int y, bool onStroke) {
        if (x >= 0 && x < scan.width) {
            const uint8_t* p = scan.Row(y) + x * 3;
            samples.push_back({ToYcc(p[0], p[1], p[2]), onStroke});
        }
    };
    for (size_t i = 0; i < runs.size(); ++i) {
        const StrokeRun& run = runs[i];
        const auto id = static_cast<size_t>(labels.componentOfRun[i]);
        if (components[id].area < minimumArea) {
            continue;
        }
        // Runs of a row are in order: the nearest strokes to the left and right are the runs beside.
        const int left = run.x0 - margin, right = run.x1 - 1 + margin;
        // x1 is exclusive: for a run from 20 to 25 and margin 3, left is 17, and a previous run
        // with x1 = 18 reaches it. Components are not compared, so another run of the same letter
        // counts as a stroke too.
        take(beside[id], left, run.y, i > 0 && runs[i - 1].y == run.y && runs[i - 1].x1 > left);
        take(beside[id], right, run.y,
             i + 1 < runs.size() && runs[i + 1].y == run.y && runs[i + 1].x0 <= right);
    }
    for (size_t id = 0; id < components.size(); ++id) {
        if (!beside[id].empty()) {
            StrokeComponent& c = components[id];
            c.surround = FlatShare(beside[id], tolerance, c.surroundColour);
        }
    }
}

} // namespace colourclustering
