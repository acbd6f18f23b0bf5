#include "base/Processors.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sched.h>
#endif

namespace {

// The first line of a file, empty when it cannot be read.
std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// "/a/b" -> "/a", "/a" -> "", "" -> nothing more.
bool Up(std::string& path) {
    if (path.empty()) return false;
    const std::size_t slash = path.find_last_of('/');
    path.erase(slash == std::string::npos ? 0 : slash);
    return true;
}

// The smallest quota in the group at `dir` + `path` and the groups above it
// up to `dir`; read(directory) gives one group's, if it has one. Groups that
// do not exist here (a container's file system shows its own group at the
// root, /proc/self/cgroup the host's path) are passed over.
template <class TRead> std::optional<unsigned> Smallest(const std::string& dir, std::string path, TRead read) {
    if (!path.empty() && path.back() == '/') path.pop_back();
    std::optional<unsigned> smallest;
    do {
        if (const std::optional<unsigned> quota = read(dir + path))
            smallest = smallest ? std::min(*smallest, *quota) : *quota;
    } while (Up(path));
    return smallest;
}

std::optional<unsigned> QuotaV2(const std::string& group) {
    std::istringstream in(FirstLine(group + "/cpu.max"));
    std::string quota;
    long long period = 0;
    if (!(in >> quota >> period) || quota == "max") return std::nullopt;
    return ProcessorsOfQuota(std::atoll(quota.c_str()), period);
}

std::optional<unsigned> QuotaV1(const std::string& group) {
    const std::string quota = FirstLine(group + "/cpu.cfs_quota_us");
    const std::string period = FirstLine(group + "/cpu.cfs_period_us");
    if (quota.empty() || period.empty() || std::atoll(quota.c_str()) <= 0) return std::nullopt;
    return ProcessorsOfQuota(std::atoll(quota.c_str()), std::atoll(period.c_str()));
}

unsigned AffinityProcessors() {
#ifdef _WIN32
    DWORD_PTR process = 0, system = 0;
    const unsigned all = std::max(1u, std::thread::hardware_concurrency());
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return all;
    unsigned count = 0;
    for (DWORD_PTR mask = process; mask; mask &= mask - 1) ++count;
    // A process of a machine with more than one processor group sees only
    // its group's mask; the machine's count is then the better guess.
    if (process == system && all > count) return all;
    return count;
#else
    // The set may be wider than the default cpu_set_t on large machines.
    for (int size = CPU_SETSIZE; size <= (1 << 16); size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (!set) break;
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        if (sched_getaffinity(0, bytes, set) == 0) {
            const int count = CPU_COUNT_S(bytes, set);
            CPU_FREE(set);
            return static_cast<unsigned>(std::max(count, 1));
        }
        CPU_FREE(set);
    }
    return std::max(1u, std::thread::hardware_concurrency());
#endif
}

std::optional<unsigned> QuotaProcessors() {
#ifdef _WIN32
    // A job object with a hard cap on its CPU rate (hundredths of a percent
    // of the whole machine).
    JOBOBJECT_CPU_RATE_CONTROL_INFORMATION rate{};
    if (QueryInformationJobObject(nullptr, JobObjectCpuRateControlInformation, &rate, sizeof rate, nullptr) &&
        (rate.ControlFlags & JOB_OBJECT_CPU_RATE_CONTROL_ENABLE) &&
        (rate.ControlFlags & JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP) && rate.CpuRate > 0) {
        const unsigned all = std::max(1u, std::thread::hardware_concurrency());
        return ProcessorsOfQuota(static_cast<long long>(rate.CpuRate) * all, 10000);
    }
    return std::nullopt;
#else
    std::ifstream in("/proc/self/cgroup");
    std::ostringstream text;
    text << in.rdbuf();
    return CgroupProcessorQuota("/sys/fs/cgroup", text.str());
#endif
}

} // namespace

unsigned ProcessorsOfQuota(long long quota, long long period) {
    if (quota <= 0 || period <= 0) return 1;
    return static_cast<unsigned>(std::max<long long>(1, (quota + period - 1) / period));
}

std::optional<unsigned> CgroupProcessorQuota(const std::string& root, const std::string& selfCgroup) {
    std::istringstream lines(selfCgroup);
    std::optional<unsigned> smallest;
    const auto take = [&](std::optional<unsigned> quota) {
        if (quota) smallest = smallest ? std::min(*smallest, *quota) : *quota;
    };
    for (std::string line; std::getline(lines, line);) {
        // hierarchy:controllers:path
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (line.compare(0, first, "0") == 0 && controllers.empty()) {
            take(Smallest(root, path, QuotaV2));
            continue;
        }
        std::istringstream names(controllers);
        for (std::string name; std::getline(names, name, ',');)
            if (name == "cpu") {
                // Mounted by its controllers' names ("cpu,cpuacct"), often also as "cpu".
                for (const std::string& mount : {controllers, std::string("cpu")}) {
                    const std::optional<unsigned> quota = Smallest(root + "/" + mount, path, QuotaV1);
                    if (quota) {
                        take(quota);
                        break;
                    }
                }
            }
    }
    return smallest;
}

unsigned UsableProcessors() {
    unsigned count = AffinityProcessors();
    if (const std::optional<unsigned> quota = QuotaProcessors()) count = std::min(count, *quota);
    return std::max(count, 1u);
}
