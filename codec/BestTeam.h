#pragma once
// Helper threads that take shares of one sample's work in the exact search.
// A sample's step lasts a few microseconds, so handing work over must cost
// far less: the helpers wait spinning for a while before they sleep. The work
// comes in chunks that whichever thread is free claims, the calling thread
// included, so a helper that the system has not scheduled holds nothing up:
// the caller does its chunks too.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class TBestTeam {
public:
    // threads: in all, the calling thread's included (0 or 1: no helpers).
    // always: share every piece of work, whatever the time it takes (tests).
    explicit TBestTeam(unsigned threads, bool always = false);
    ~TBestTeam();
    TBestTeam(const TBestTeam&) = delete;
    TBestTeam& operator=(const TBestTeam&) = delete;

    // Threads work may run on (fewer when the system cannot start them).
    unsigned Size() const { return Wanted; }

    // Whether sharing work pays now. The machine may be busy with other
    // work, and then helpers only wait for a core while the caller waits for
    // them: the team tries both ways in turn, by the wall time per unit of
    // work each took (Took), and keeps to the faster for a while.
    bool Sharing() const {
        return Wanted > 1 && (Always || (Phase == TPhase::Use ? Faster : Phase == TPhase::TryShared));
    }
    void Took(double seconds, double units);

    // work(thread, chunk) once for every chunk 0..chunks-1, on threads
    // 0..Size()-1 (0: the calling one); returns when all have returned.
    // Chunks must not write the same memory.
    template <class TWork> void Run(unsigned chunks, TWork& work) {
        RunChunks([](void* context, unsigned thread,
                     unsigned chunk) { (*static_cast<TWork*>(context))(thread, chunk); },
                  &work, chunks);
    }

private:
    using TChunk = void (*)(void* context, unsigned thread, unsigned chunk);
    void RunChunks(TChunk chunk, void* context, unsigned chunks);
    void Claim(unsigned thread);
    void Help(unsigned thread);
    void Start();
    void Post();
    std::uint32_t AwaitPost(std::uint32_t seen);

    enum class TPhase { TryShared, TryAlone, Use };
    bool Always = false;
    unsigned Wanted = 1;
    bool Started = false; // helpers start with the first work, after the search's own memory
    TPhase Phase = TPhase::TryShared;
    bool Faster = false; // sharing, in the Use phase
    int Left = 0;        // pieces of work left in the phase
    double Seconds[2] = {0, 0}; // alone, shared: time and units of work
    double Units[2] = {0, 0};

    std::uint32_t Generation = 0; // of the latest work; the caller's alone
    // The work: its generation in the high half (0 while it is being set
    // up), the next chunk to claim in the low half.
    std::atomic<std::uint64_t> Claims{0};
    std::atomic<TChunk> Chunk{nullptr};
    std::atomic<void*> Context{nullptr};
    std::atomic<unsigned> Chunks{0};
    std::atomic<unsigned> Done{0}; // chunks finished
    // Bumped for every piece of work (and to stop): the helpers wake on it.
    // They sleep on a condition variable of their own, not on the atomic's
    // wait: where the system has no futex the library's wait can miss a
    // notify (seen under MinGW-w64: a helper asleep for good and the search's
    // end joining it forever).
    std::atomic<std::uint32_t> Posted{0};
    std::atomic<unsigned> Sleepers{0};
    std::mutex Sleep;
    std::condition_variable Wake;
    std::atomic<bool> Stopping{false};
    std::vector<std::thread> Helpers;
};
