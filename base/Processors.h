#pragma once
// How many processors this process may keep busy at once: those it may run
// on (its affinity mask: `taskset`, a container's cpuset; on Windows the
// process's affinity), fewer where a CPU quota caps it (a control group's
// cpu.max or cfs quota; a Windows job object's hard CPU rate). At least 1.
// The machine's count (std::thread::hardware_concurrency) would start more
// threads than a process held to a few cores can run, and they then only
// wait for each other.
#include <optional>
#include <string>

unsigned UsableProcessors();

// The parts, for tests. The CPU quota of the control group this process is
// in, in processors (rounded up), found below `root` (a cgroup file system,
// v2 or v1) from the text of /proc/self/cgroup; none when it has no quota.
// A group's limit holds for the groups below it, so the smallest along the
// path counts.
std::optional<unsigned> CgroupProcessorQuota(const std::string& root, const std::string& selfCgroup);
// Processors from a quota of `quota` microseconds of CPU per `period`.
unsigned ProcessorsOfQuota(long long quota, long long period);
