/*
 * Runs a batch of jobs on several threads while handing over their results in index order. Each
 * worker takes the next index, waits for the jobs it depends on, runs it, marks it done and then
 * delivers whatever has become deliverable. The threads share one TBatchState: Lock guards the
 * counters and the Done flags, and DeliveryLock is held across a whole delivery. Where both are
 * needed, DeliveryLock is taken first.
 */
#include "core/run/ParallelBatch.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

struct TBatchState {
    std::mutex Lock;
    std::condition_variable Finished;
    std::vector<char> Done;
    std::size_t NextToTake = 0;
    std::size_t NextToDeliver = 0;
    std::mutex DeliveryLock; // keeps deliveries in order across threads
};

// A job that finishes early is left for a later call: if job 1 ends before job 0, its worker
// returns with nothing delivered, and the worker that finishes job 0 delivers both.
void DeliverReady(TBatchState& state, const std::function<void(std::size_t)>& deliver) {
    std::lock_guard delivering(state.DeliveryLock);
    for (;;) {
        std::size_t index;
        {
            std::lock_guard lock(state.Lock);
            if (state.NextToDeliver >= state.Done.size() || !state.Done[state.NextToDeliver]) return;
            index = state.NextToDeliver++;
        }
        // Lock is free during the callback, so other workers can go on taking and finishing jobs.
        deliver(index);
    }
}

void Work(TBatchState& state, const std::vector<std::vector<std::size_t>>& dependsOn,
          const std::function<void(std::size_t)>& run, const std::function<void(std::size_t)>& deliver) {
    for (;;) {
        std::size_t index;
        {
            std::unique_lock lock(state.Lock);
            if (state.NextToTake >= state.Done.size()) return;
            index = state.NextToTake++;
            // Every job waited on was taken up earlier, and the lowest unfinished
            // job never waits, so this cannot deadlock.
            if (index < dependsOn.size())
                state.Finished.wait(lock, [&] {
                    // The wait lets go of Lock while it sleeps, so other workers can mark their
                    // jobs done.
                    return std::all_of(dependsOn[index].begin(), dependsOn[index].end(),
                                       [&](std::size_t d) { return state.Done[d] != 0; });
                });
        }
        run(index);
        {
            std::lock_guard lock(state.Lock);
            state.Done[index] = 1;
        }
        // Sleeping workers may wait for different jobs, so all of them are woken to look again.
        state.Finished.notify_all();
        DeliverReady(state, deliver);
    }
}

} // namespace

void RunParallelBatch(std::size_t count, unsigned workers, const std::vector<std::vector<std::size_t>>& dependsOn,
                      const std::function<void(std::size_t)>& run, const std::function<void(std::size_t)>& deliver) {
    TBatchState state;
    state.Done.assign(count, 0);
    // Zero workers still give one thread, and 8 workers for 2 jobs give two.
    const std::size_t threads = std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(count, 1));
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back([&] { Work(state, dependsOn, run, deliver); });
    Work(state, dependsOn, run, deliver); // the calling thread is a worker too
    // The threads refer to the local state and must end before it goes out of scope.
    for (std::thread& thread : pool) thread.join();
}

unsigned ThreadsEach(unsigned cores, unsigned workers, std::size_t count) {
    // With 8 cores, 4 workers and 3 jobs, 3 run together and get 2 threads each. A core count of 0
    // gives 1.
    const std::size_t together = std::clamp<std::size_t>(std::min<std::size_t>(workers, count), 1, std::max(cores, 1u));
    return static_cast<unsigned>(std::max<std::size_t>(1, cores / together));
}
