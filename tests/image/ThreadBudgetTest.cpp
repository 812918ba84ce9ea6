// The worker threads of the JPEG, JPEG 2000 and JBIG2 coders, counted as they start: this executable's
// pthread_create stands in front of the C library's (and the sanitizer's), so it sees every thread the
// library or OpenJPEG starts.
#include "TestSupport.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace {
std::atomic<int> threadsStarted{0};
} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) noexcept {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    ++threadsStarted;
    return next(thread, attributes, start, argument);
}

namespace kimgtest {
namespace {

// Sets or clears KPDF_THREADS for one scope.
class ThreadCap {
public:
    explicit ThreadCap(const char* value) {
        if (value != nullptr)
            setenv("KPDF_THREADS", value, 1);
        else
            unsetenv("KPDF_THREADS");
    }
    ~ThreadCap() { unsetenv("KPDF_THREADS"); }
};

// Pins the calling thread to the first CPU it may use, for one scope.
class OneCpu {
public:
    explicit OneCpu(bool pin) : pinned_(pin) {
        sched_getaffinity(0, sizeof saved_, &saved_);
        if (!pin)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &one);
                break;
            }
        EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    }
    ~OneCpu() {
        if (pinned_)
            sched_setaffinity(0, sizeof saved_, &saved_);
    }

private:
    bool pinned_;
    cpu_set_t saved_;
};

int cpusOfThisThread() {
    cpu_set_t set;
    sched_getaffinity(0, sizeof set, &set);
    return CPU_COUNT(&set);
}

// A colour picture of four JPEG stripes.
Bytes pageDib() {
    constexpr int kWidth = 640, kHeight = 1024;
    Random random(7);
    std::vector<Bytes> rows(kHeight, Bytes(size_t(kWidth) * 3));
    for (Bytes& row : rows)
        for (uint8_t& sample : row)
            sample = uint8_t(random.next());
    return makeDib({kWidth, kHeight, 24, {}, 0, 0, false}, rows);
}

Bytes encoded(int (*encoder)(const unsigned char*, size_t, int, void*, KimgWriteCallback), const Bytes& dib,
              int quality) {
    Collector collector;
    EXPECT_EQ(encoder(dib.data(), dib.size(), quality, &collector, collect), 0);
    return collector.outputs.empty() ? Bytes{} : collector.outputs[0];
}

bool hasRestartInterval(const Bytes& jpeg) {
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDD)
            return true;
    return false;
}

// A page of text whose glyphs' edges are rough, so that the JBIG2 coder classifies and refines them.
Bytes jbig2OfScannedText() {
    constexpr int kWidth = 1200, kHeight = 800;
    const Bytes rows = flatten(roughenEdges(textLikePage(kWidth, kHeight, 3), kWidth, 4), kWidth / 8);
    Collector collector;
    EXPECT_EQ(
        SaveBWImageToJBig2(rows.data(), kWidth, kHeight, kWidth / 8, 1, 0, 300, 300, &collector, collect), 0);
    return collector.outputs.empty() ? Bytes{} : collector.outputs[0];
}

// Threads started by one call: the JPEG coder starts helpers beside the calling thread (at most four
// threads in all, one per stripe), OpenJPEG a pool of workers while the calling thread waits.
TEST(ThreadBudget, PoolsHonourOneCpuAndTheHostCap) {
    const Bytes dib = pageDib();
    const Bytes jp2 = encoded(SaveDIBtoJP2, dib, 40);
    const int cpus = cpusOfThisThread();
    struct Case {
        const char* cap;
        bool oneCpu;
        int allowed; // threads the call may keep busy
    };
    const Case cases[] = {{nullptr, true, 1},
                          {"1", false, 1},
                          {"2", false, std::min(2, cpus)},
                          {"3", false, std::min(3, cpus)},
                          {"3", true, 1}};
    for (const Case& c : cases) {
        const std::string label =
            std::string("KPDF_THREADS=") + (c.cap ? c.cap : "(unset)") + (c.oneCpu ? ", one CPU" : "");
        const ThreadCap cap(c.cap);
        const OneCpu pin(c.oneCpu);
        threadsStarted = 0;
        const Bytes jpeg = encoded(SaveDIBtoJPEG, dib, 80);
        EXPECT_EQ(threadsStarted.load(), c.allowed - 1) << label << ": JPEG";
        // With one thread the picture is coded in one piece, without stripes and restart markers.
        EXPECT_EQ(hasRestartInterval(jpeg), c.allowed > 1) << label;
        EXPECT_FALSE(loadAll(jpeg).empty()) << label;

        // The JBIG2 coder's helpers share the analysis of a page and its regions.
        threadsStarted = 0;
        EXPECT_FALSE(jbig2OfScannedText().empty()) << label;
        EXPECT_EQ(threadsStarted.load() > 0, c.allowed > 1) << label << ": JBIG2";

        const int workers = c.allowed > 1 ? c.allowed : 0;
        threadsStarted = 0;
        encoded(SaveDIBtoJP2, dib, 40);
        EXPECT_EQ(threadsStarted.load(), workers) << label << ": JPEG 2000 coding";
        threadsStarted = 0;
        EXPECT_EQ(loadAll(jp2).size(), 1u) << label;
        EXPECT_EQ(threadsStarted.load(), workers) << label << ": JPEG 2000 decoding";
    }
}

// Left to the machine, the coders use more than one thread where the process may run on several CPUs.
TEST(ThreadBudget, SeveralCpusGiveSeveralThreads) {
    if (cpusOfThisThread() < 2)
        GTEST_SKIP() << "this process may use one CPU only";
    const ThreadCap cap(nullptr);
    threadsStarted = 0;
    encoded(SaveDIBtoJPEG, pageDib(), 80);
    EXPECT_GE(threadsStarted.load(), 1);
}

} // namespace
} // namespace kimgtest
