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

struct InkSample {
    int32_t component = 0;
    LabColour lab;
    LabColour paper; // the local paper the stroke was read against
    double weight = 0;
    bool thin = false;
};

struct Centre {
    LabColour lab;
    double weight = 0;
    double sum[3] = {0, 0, 0};
    double paperSum[3] = {0, 0, 0};
    double thinWeight = 0;

    void Add(const InkSample& sample) {
        const double w = sample.weight;
        sum[0] += sample.lab.l * w;
        sum[1] += sample.lab.a * w;
        sum[2] += sample.lab.b * w;
        paperSum[0] += sample.paper.l * w;
        paperSum[1] += sample.paper.a * w;
        paperSum[2] += sample.paper.b * w;
        thinWeight += sample.thin ? w : 0.0;
        weight += w;
        Settle();
    }
    // Takes over the members of `other`; keepColour leaves this centre's colour where it is.
    void Absorb(const Centre& other, bool keepColour) {
        for (int k = 0; k < 3; ++k) {
            const double own = k == 0 ? lab.l : (k == 1 ? lab.a : lab.b);
            sum[k] += keepColour ? own * other.weight : other.sum[k];
            paperSum[k] += other.paperSum[k];
        }
        thinWeight += other.thinWeight;
        weight += other.weight;
        Settle();
    }
    void Settle() {
        if (weight > 0) {
            lab = {static_cast<float>(sum[0] / weight), static_cast<float>(sum[1] / weight),
                   static_cast<float>(sum[2] / weight)};
        }
    }
    LabColour Paper() const {
        return {static_cast<float>(paperSum[0] / weight), static_cast<float>(paperSum[1] / weight),
                static_cast<float>(paperSum[2] / weight)};
    }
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
            centres.back().Add(sample);
        } else {
            centres[nearest].Add(sample);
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
        centres[a].Absorb(centres[b], false);
        centres.erase(centres.begin() + static_cast<std::ptrdiff_t>(b));
    }
}

// How well `light` is explained as `dark` blended with light's paper: a thin stroke of dark ink
// that blur has mixed with the paper. Returns the distance from that blend, or infinity when light
// is not on the way from dark to the paper.
float BlendResidual(const Centre& dark, const Centre& light) {
    constexpr float kMaximumBlend = 0.75f;
    const LabColour paper = light.Paper();
    const float v[3] = {paper.l - dark.lab.l, paper.a - dark.lab.a, paper.b - dark.lab.b};
    const float d[3] = {light.lab.l - dark.lab.l, light.lab.a - dark.lab.a, light.lab.b - dark.lab.b};
    const float length = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (length <= 0) {
        return INFINITY;
    }
    const float t = (d[0] * v[0] + d[1] * v[1] + d[2] * v[2]) / length;
    if (t <= 0 || t > kMaximumBlend) {
        return INFINITY;
    }
    const LabColour blend{dark.lab.l + t * v[0], dark.lab.a + t * v[1], dark.lab.b + t * v[2]};
    return std::sqrt(LabDistanceSquared(blend, light.lab));
}

// Thin strokes never reach the full colour of their ink, so the thin text of a page can form a
// lighter twin of its ink. Such a group joins the ink it is a blend of, and keeps that ink's colour.
void MergeBlurredCentres(std::vector<Centre>& centres, float mergeDistance) {
    constexpr double kMostlyThin = 0.5;
    for (;;) {
        size_t dark = 0, light = 0;
        float best = mergeDistance;
        for (size_t i = 0; i < centres.size(); ++i) {
            for (size_t j = 0; j < centres.size(); ++j) {
                if (i == j || centres[j].thinWeight < kMostlyThin * centres[j].weight) {
                    continue;
                }
                const float residual = BlendResidual(centres[i], centres[j]);
                if (residual < best) {
                    best = residual;
                    dark = i;
                    light = j;
                }
            }
        }
        if (best >= mergeDistance) {
            return;
        }
        centres[dark].Absorb(centres[light], true);
        centres.erase(centres.begin() + static_cast<std::ptrdiff_t>(light));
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
            next[assignment[i]].Add(samples[i]);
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
    std::vector<int32_t> strongest(groups, 1);
    for (size_t i = 0; i < samples.size(); ++i) {
        const StrokeComponent& c = components[samples[i].component];
        InkLayer& layer = layers[assignment[i]];
        layer.area += c.area;
        strongest[assignment[i]] = std::max(strongest[assignment[i]], c.peakContrast);
    }
    // The layer's colour is read mostly from its strongest strokes: the bold ones show the ink as it
    // is, thin ones show it diluted by the paper.
    std::vector<double> colourSums(groups * 4, 0.0);
    for (size_t i = 0; i < samples.size(); ++i) {
        const StrokeComponent& c = components[samples[i].component];
        const double strength = static_cast<double>(c.peakContrast) / strongest[assignment[i]];
        const double weight = static_cast<double>(c.area) * strength * strength * strength * strength;
        for (int k = 0; k < 3; ++k) {
            colourSums[assignment[i] * 4 + k] += c.inkBgr[k] * weight;
        }
        colourSums[assignment[i] * 4 + 3] += weight;
    }
    for (size_t g = 0; g < groups; ++g) {
        const double weight = std::max(1e-9, colourSums[g * 4 + 3]);
        auto channel = [&](int k) {
            return static_cast<uint8_t>(std::clamp(std::lround(colourSums[g * 4 + k] / weight), 0L, 255L));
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
            InkSample sample;
            sample.component = static_cast<int32_t>(i);
            sample.lab = ToLab(c.coreBgr[2], c.coreBgr[1], c.coreBgr[0]);
            sample.paper = ToLab(c.paperBgr[2], c.paperBgr[1], c.paperBgr[0]);
            sample.weight = static_cast<double>(c.area);
            // Area over the larger of run count and box width: the stroke width of vertical and
            // horizontal strokes alike.
            const int32_t length = std::max(c.runs, c.right - c.left + 1);
            sample.thin = static_cast<float>(c.area) <= settings.thinStroke * static_cast<float>(length);
            samples.push_back(sample);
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
    MergeBlurredCentres(centres, settings.mergeDistance);
    const std::vector<size_t> assignment = Refine(centres, samples);
    return BuildLayers(components, samples, assignment, centres.size());
}

} // namespace colourclustering
