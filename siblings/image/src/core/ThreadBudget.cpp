/*
 * Takes the smallest of three limits: the CPUs in the affinity mask, the cgroup quota and an
 * environment variable. A quota or variable that is absent or unusable answers kMaxBudget, which
 * keeps it from lowering the result.
 */
#include "core/ThreadBudget.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace kimg {
namespace {

constexpr unsigned kMaxBudget = 1024;

unsigned affinityCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The call fails when the kernel's mask is larger than cpu_set_t; the hardware count then
    // stands in, raised to 1 if it is unknown (0).
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// cpu.max holds "max <period>" or "<quota> <period>" in microseconds: quota / period CPUs, rounded up.
unsigned quotaCpus(const std::string& directory) {
    std::ifstream file(directory + "/cpu.max");
    std::string quota;
    long long period = 0;
    if (!(file >> quota >> period) || quota == "max" || period <= 0)
        return kMaxBudget;
    char* end = nullptr;
    const long long microseconds = std::strtoll(quota.c_str(), &end, 10);
    if (*end != '\0' || microseconds <= 0)
        return kMaxBudget;
    // A quota of 150000 over 100000 gives 249999 / 100000 = 2 CPUs, and 50000 gives 1.
    return unsigned(std::clamp<long long>((microseconds + period - 1) / period, 1, kMaxBudget));
}

// The tightest quota on the way from the process's cgroup (v2, "0::/path" in /proc/self/cgroup) up to
// the root of the mounted hierarchy.
unsigned cgroupCpus() {
    const std::string root = "/sys/fs/cgroup";
    std::ifstream membership("/proc/self/cgroup");
    std::string line, path;
    while (std::getline(membership, line))
        if (line.rfind("0::", 0) == 0)
            path = line.substr(3);
    unsigned cpus = quotaCpus(root);
    while (!path.empty() && path != "/") {
        cpus = std::min(cpus, quotaCpus(root + path));
        // Cuts off the last name: /a/b, then /a, then empty, which ends the loop because the root
        // was read before it.
        const size_t slash = path.find_last_of('/');
        path.erase(slash == std::string::npos ? 0 : slash);
    }
    return cpus;
}

unsigned hostCap() {
    const char* text = std::getenv("KPDF_THREADS");
    if (text == nullptr || *text == '\0')
        return kMaxBudget;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be a number: "4x" sets no limit rather than 4.
    if (*end != '\0' || errno != 0 || value <= 0)
        return kMaxBudget;
    return unsigned(std::min<long>(value, kMaxBudget));
}

} // namespace

unsigned threadBudget() {
    return std::max(1u, std::min({affinityCpus(), cgroupCpus(), hostCap()}));
}

} // namespace kimg
