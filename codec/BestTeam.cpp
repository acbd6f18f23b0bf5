#include "codec/BestTeam.h"

#include <algorithm>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
#include <immintrin.h>
#define ZOVIRAVA_PAUSE() _mm_pause()
#else
#define ZOVIRAVA_PAUSE() ((void)0)
#endif

namespace {

// Spins before sleeping: longer than the search's serial work between two
// steps, so a helper is awake for the next step while the search runs, and
// sleeps once it pauses (the end of a pass) or stops.
constexpr int kSpins = 1 << 14;
// Pieces of work tried each way, then done the faster way.
constexpr int kTry = 256;
constexpr int kUse = 8192;

} // namespace

void TBestTeam::Took(double seconds, double units) {
    const bool shared = Sharing();
    Seconds[shared] += seconds;
    Units[shared] += units;
    if (++Left < (Phase == TPhase::Use ? kUse : kTry)) return;
    Left = 0;
    if (Phase == TPhase::TryShared) {
        Phase = TPhase::TryAlone;
    } else if (Phase == TPhase::TryAlone) {
        Phase = TPhase::Use;
        Faster = Seconds[1] * Units[0] < Seconds[0] * Units[1];
    } else {
        Phase = TPhase::TryShared;
        Seconds[0] = Seconds[1] = Units[0] = Units[1] = 0;
    }
}

TBestTeam::TBestTeam(unsigned threads, bool always) : Always(always), Wanted(std::max(threads, 1u)) {}

// Helpers only save time: one the system cannot start (no memory left for its
// stack, too many threads) is done without.
void TBestTeam::Start() {
    Started = true;
    for (unsigned thread = 1; thread < Wanted; ++thread) try {
            Helpers.emplace_back([this, thread] { Help(thread); });
        } catch (const std::system_error&) {
            break;
        }
}

// A helper counts itself among the sleepers before it reads Posted, and a
// poster bumps Posted before it reads the sleepers (both in the one total
// order of sequentially consistent operations), so one of them sees the
// other: either the helper finds the new work or the poster wakes it. Taking
// the mutex orders the wake after a helper's last look under it.
void TBestTeam::Post() {
    Posted.fetch_add(1, std::memory_order_seq_cst);
    if (Sleepers.load(std::memory_order_seq_cst) == 0) return;
    { const std::lock_guard<std::mutex> lock(Sleep); }
    Wake.notify_all();
}

// Waits until Posted no longer holds `seen`, spinning first; returns what it
// holds then.
std::uint32_t TBestTeam::AwaitPost(std::uint32_t seen) {
    for (int i = 0; i < kSpins; ++i) {
        const std::uint32_t now = Posted.load(std::memory_order_acquire);
        if (now != seen) return now;
        ZOVIRAVA_PAUSE();
    }
    Sleepers.fetch_add(1, std::memory_order_seq_cst);
    std::uint32_t now = seen;
    {
        std::unique_lock<std::mutex> lock(Sleep);
        Wake.wait(lock, [&] { return (now = Posted.load(std::memory_order_seq_cst)) != seen; });
    }
    Sleepers.fetch_sub(1, std::memory_order_relaxed);
    return now;
}

TBestTeam::~TBestTeam() {
    Stopping.store(true, std::memory_order_release);
    Post();
    for (std::thread& helper : Helpers) helper.join();
}

void TBestTeam::RunChunks(TChunk chunk, void* context, unsigned chunks) {
    if (!Started) Start();
    if (Helpers.empty()) {
        for (unsigned k = 0; k < chunks; ++k) chunk(context, 0, k);
        return;
    }
    // A helper may still be reading the last work's description: it is
    // marked as being set up first, so such a helper's claim fails.
    Claims.store(0, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    Chunk.store(chunk, std::memory_order_relaxed);
    Context.store(context, std::memory_order_relaxed);
    Chunks.store(chunks, std::memory_order_relaxed);
    Done.store(0, std::memory_order_relaxed);
    if (++Generation == 0) ++Generation;
    Claims.store(std::uint64_t{Generation} << 32, std::memory_order_release);
    Post();
    Claim(0);
    for (unsigned done = Done.load(std::memory_order_acquire); done != chunks;) {
        ZOVIRAVA_PAUSE();
        done = Done.load(std::memory_order_acquire);
    }
}

// Claims and runs chunks of the current work until none is left.
void TBestTeam::Claim(unsigned thread) {
    for (;;) {
        std::uint64_t claims = Claims.load(std::memory_order_acquire);
        if (claims >> 32 == 0) return;
        const TChunk chunk = Chunk.load(std::memory_order_relaxed);
        void* const context = Context.load(std::memory_order_relaxed);
        const unsigned chunks = Chunks.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        const auto next = static_cast<unsigned>(claims & 0xFFFFFFFFu);
        if (next >= chunks) return;
        // Fails when another thread claimed it, or when the work changed
        // while its description was read.
        if (!Claims.compare_exchange_weak(claims, claims + 1, std::memory_order_acq_rel)) continue;
        chunk(context, thread, next);
        Done.fetch_add(1, std::memory_order_release);
    }
}

void TBestTeam::Help(unsigned thread) {
    std::uint32_t seen = 0;
    for (;;) {
        seen = AwaitPost(seen);
        if (Stopping.load(std::memory_order_acquire)) return;
        Claim(thread);
    }
}
