#pragma once

namespace kimg {

// How many threads one call may keep busy at once, the calling thread included (at least 1): the CPUs
// the calling thread may run on (its affinity mask, as taskset sets it), fewer when a cgroup's CPU
// quota (cpu.max) allows fewer, and at most KPDF_THREADS when the host sets that to a positive number.
// Read at every call, so that a host may change its affinity or the variable between calls.
unsigned threadBudget();

} // namespace kimg
