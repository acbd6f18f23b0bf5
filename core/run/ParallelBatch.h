#pragma once
#include <cstddef>
#include <functional>
#include <vector>

// Runs jobs 0..count-1 on up to `workers` threads, taking them up in index
// order. A job starts only after the jobs listed in dependsOn[i] (all of lower
// index) have finished, so jobs that share a file happen in the order a
// sequential run would give. deliver(i) is called for every job in index order,
// as soon as it and all jobs before it are done, one call at a time.
// Threads each job may use inside itself when up to `workers` of `count` jobs
// run at once on `cores` cores: the cores shared out among the jobs that run
// together, at least one each, so that no more threads than cores run.
unsigned ThreadsEach(unsigned cores, unsigned workers, std::size_t count);

void RunParallelBatch(std::size_t count, unsigned workers, const std::vector<std::vector<std::size_t>>& dependsOn,
                      const std::function<void(std::size_t)>& run, const std::function<void(std::size_t)>& deliver);
