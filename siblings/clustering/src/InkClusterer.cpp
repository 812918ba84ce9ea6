#include "InkClusterer.h"

#include "ColourMath.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace colourclustering {
namespace {

// Leader clustering keeps at most this many provisional groups before merging down to the cap.
constexpr size_t kProvisionalCap = 64;
constexpr int kRefinementRounds = 3;

struct Centre {
    LabColour lab;
    double weight = 0;
    double sum[3] = {0, 0, 0};

    void Add(const LabColour& colour, double w) {
        sum[0] += colour.l * w;
        sum[1] += colour.a * w;
        sum[2] += colour.b * w;
        weight += w;
        Settle();
    }
    void Absorb(const Centre& other) {
        for (int k = 0; k < 3; ++k) {
            sum[k] += other.sum[k];
        }
        weight += other.weight;
        Settle();
    }
    void Settle() {
        if (weight > 0) {
            lab = {static_cast<float>(sum[0] / weight), static_cast<float>(sum[1] / weight),
                   static_cast<float>(sum[2] / weight)};
        }
    }
};

struct InkSample {
    int32_t component = 0;
    LabColour lab;
    double weight = 0;
};

size_t Nearest(const std::vector<Centre>& centres, const LabColour& colour, float* distanceSquared) {
    size_t best = 0;
    float bestDistance = INFINITY;
    for (size_t i = 0; i < centres.size(); ++i) {
        const float d = LabDistanceSquared(centres[i].lab, colour);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    *distanceSquared = bestDistance;
    return best;
}

std::vector<Centre> LeaderCentres(const std::vector<InkSample>& samples, float mergeSquared) {
    std::vector<Centre> centres;
    for (const InkSample& sample : samples) {
        float d = INFINITY;
        const size_t nearest = centres.empty() ? 0 : Nearest(centres, sample.lab, &d);
        if (centres.empty() || (d >= mergeSquared && centres.size() < kProvisionalCap)) {
            centres.emplace_back();
            centres.back().Add(sample.lab, sample.weight);
        } else {
            centres[nearest].Add(sample.lab, sample.weight);
        }
    }
    return centres;
}

// Merges the closest pair while there are too many groups or two are closer than the merge distance.
void MergeCentres(std::vector<Centre>& centres, float mergeSquared, size_t cap) {
    while (centres.size() > 1) {
        size_t a = 0, b = 1;
        float closest = INFINITY;
        for (size_t i = 0; i < centres.size(); ++i) {
            for (size_t j = i + 1; j < centres.size(); ++j) {
                const float d = LabDistanceSquared(centres[i].lab, centres[j].lab);
                if (d < closest) {
                    closest = d;
                    a = i;
                    b = j;
                }
            }
        }
        if (centres.size() <= cap && closest >= mergeSquared) {
            return;
        }
        centres[a].Absorb(centres[b]);
        centres.erase(centres.begin() + static_cast<std::ptrdiff_t>(b));
    }
}

std::vector<size_t> Refine(std::vector<Centre>& centres, const std::vector<InkSample>& samples) {
    std::vector<size_t> assignment(samples.size());
    for (int round = 0; round < kRefinementRounds; ++round) {
        for (size_t i = 0; i < samples.size(); ++i) {
            float d = 0;
            assignment[i] = Nearest(centres, samples[i].lab, &d);
        }
        std::vector<Centre> next(centres.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            next[assignment[i]].Add(samples[i].lab, samples[i].weight);
        }
        next.erase(std::remove_if(next.begin(), next.end(), [](const Centre& c) { return c.weight <= 0; }),
                   next.end());
        centres = next;
    }
    for (size_t i = 0; i < samples.size(); ++i) {
        float d = 0;
        assignment[i] = Nearest(centres, samples[i].lab, &d);
    }
    return assignment;
}

InkClusters BuildLayers(const std::vector<StrokeComponent>& components, const std::vector<InkSample>& samples,
                        const std::vector<size_t>& assignment, size_t groups) {
    std::vector<InkLayer> layers(groups);
    std::vector<double> colourSums(groups * 3, 0.0);
    for (size_t i = 0; i < samples.size(); ++i) {
        const StrokeComponent& c = components[samples[i].component];
        InkLayer& layer = layers[assignment[i]];
        layer.area += c.area;
        layer.left = std::min(layer.left, c.left);
        layer.top = std::min(layer.top, c.top);
        layer.right = std::max(layer.right, c.right);
        layer.bottom = std::max(layer.bottom, c.bottom);
        for (int k = 0; k < 3; ++k) {
            colourSums[assignment[i] * 3 + k] += c.inkBgr[k] * static_cast<double>(c.area);
        }
    }
    for (size_t g = 0; g < groups; ++g) {
        const double area = static_cast<double>(std::max<int64_t>(1, layers[g].area));
        auto channel = [&](int k) {
            return static_cast<uint8_t>(std::clamp(std::lround(colourSums[g * 3 + k] / area), 0L, 255L));
        };
        layers[g].blue = channel(0);
        layers[g].green = channel(1);
        layers[g].red = channel(2);
    }
    std::vector<size_t> order(groups);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return layers[a].area > layers[b].area; });
    std::vector<int32_t> rank(groups);
    InkClusters clusters;
    for (size_t r = 0; r < groups; ++r) {
        rank[order[r]] = static_cast<int32_t>(r);
        // A group emptied by the last reassignment sorts last and is dropped.
        if (layers[order[r]].area > 0) {
            clusters.layers.push_back(layers[order[r]]);
        }
    }
    clusters.layerOfComponent.assign(components.size(), -1);
    for (size_t i = 0; i < samples.size(); ++i) {
        clusters.layerOfComponent[samples[i].component] = rank[assignment[i]];
    }
    return clusters;
}

} // namespace

InkClusters ClusterInk(const std::vector<StrokeComponent>& components, const CompressorSettings& settings) {
    std::vector<InkSample> samples;
    for (size_t i = 0; i < components.size(); ++i) {
        const StrokeComponent& c = components[i];
        if (c.ink) {
            samples.push_back({static_cast<int32_t>(i), ToLab(c.inkBgr[2], c.inkBgr[1], c.inkBgr[0]),
                               static_cast<double>(c.area)});
        }
    }
    if (samples.empty()) {
        InkClusters none;
        none.layerOfComponent.assign(components.size(), -1);
        return none;
    }
    // Large components first, so the main inks found the groups and specks of fringe colour join them.
    std::stable_sort(samples.begin(), samples.end(),
                     [](const InkSample& a, const InkSample& b) { return a.weight > b.weight; });
    const float mergeSquared = settings.mergeDistance * settings.mergeDistance;
    std::vector<Centre> centres = LeaderCentres(samples, mergeSquared);
    MergeCentres(centres, mergeSquared, static_cast<size_t>(settings.maximumColours));
    const std::vector<size_t> assignment = Refine(centres, samples);
    return BuildLayers(components, samples, assignment, centres.size());
}

} // namespace colourclustering
