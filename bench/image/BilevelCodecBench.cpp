// JBIG2 against CCITT G4 on a 300 dpi page of text: time per page and bytes per page.
#include "TextPage.h"
#include "kestrelimage.h"

#include <benchmark/benchmark.h>

namespace {

// Built on the first call and shared by both benchmarks. Each one calls it before its loop, so
// making the page is not timed.
const kimgbench::TextPage& page() {
    static const kimgbench::TextPage textPage = kimgbench::makeTextPage();
    return textPage;
}

int keepSize(void* user, const unsigned char*, size_t count) {
    *static_cast<size_t*>(user) = count;
    return 0;
}

// The rendered counter shows whether the sizes come from Ghostscript's text or from synthetic
// shapes; sizes of the two kinds should not be compared.
void reportBytes(benchmark::State& state, size_t bytes) {
    state.counters["bytes"] = double(bytes);
    state.counters["rendered"] = page().rendered ? 1 : 0;
}

void BM_Jbig2TextPage(benchmark::State& state) {
    const auto& dib = page().dib;
    size_t bytes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveDIBToJbig2(dib.data(), dib.size(), 0, &bytes, keepSize));
    reportBytes(state, bytes);
}

void BM_Group4TiffTextPage(benchmark::State& state) {
    // Takes the same bitmap as the JBIG2 case, so the byte counts compare directly.
    const auto& dib = page().dib;
    size_t bytes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveDIBtoOnePageTiff(dib.data(), dib.size(), 8, 0, &bytes, keepSize));
    reportBytes(state, bytes);
}

BENCHMARK(BM_Jbig2TextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Group4TiffTextPage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
