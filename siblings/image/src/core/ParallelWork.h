#pragma once

#include <cstddef>
#include <functional>

namespace kimg {

// Runs work() on `threads` threads at once, the calling thread among them, and returns when every one
// has returned. work() takes its items from a counter of its own, so threads that cannot be started
// leave their share to the others.
void runOnThreads(unsigned threads, const std::function<void()>& work);

// Runs body(i) for every i below count on up to four threads within the call's thread budget (the
// calling thread among them), each thread taking the next index as it becomes free. The work done for
// an index must not depend on the thread that does it, so the result never depends on the number of
// threads. An exception thrown by a body is rethrown here once every thread has stopped.
void forEachInParallel(size_t count, const std::function<void(size_t)>& body);

} // namespace kimg
