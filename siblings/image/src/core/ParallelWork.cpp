#include "core/ParallelWork.h"

#include "core/ThreadBudget.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kimg {
namespace {

// Beyond four the shared parts of a page (its one text region) keep the others waiting.
constexpr unsigned kMaxThreads = 4;

} // namespace

void runOnThreads(unsigned threads, const std::function<void()>& work) {
    std::vector<std::thread> helpers;
    helpers.reserve(threads);
    for (unsigned i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no more threads to be had
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

void forEachInParallel(size_t count, const std::function<void(size_t)>& body) {
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        try {
            for (size_t i = next++; i < count; i = next++)
                body(i);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure)
                failure = std::current_exception();
            next = count; // the others stop at their next index
        }
    };
    if (count == 0)
        return;
    runOnThreads(unsigned(std::min<size_t>({count, threadBudget(), kMaxThreads})), work);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace kimg
