#include "codec/BestTeam.h"

#include <algorithm>
#include <chrono>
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
// Spins between two looks at the clock (a microsecond or two), and the gap
// between looks that says the thread was not running meanwhile.
constexpr int kLook = 64;
constexpr auto kDescheduled = std::chrono::microseconds(50);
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
    // Spinning pays only while the helper has its processor to itself: one
    // that finds it was taken off its processor while it spun (a gap between
    // two looks at the clock far longer than the spins between them) shares
    // it with other work, and sleeps at once, leaving it to that work.
    auto last = std::chrono::steady_clock::now();
    for (int i = 0; i < kSpins; ++i) {
        const std::uint32_t now = Posted.load(std::memory_order_acquire);
        if (now != seen) return now;
        ZOVIRAVA_PAUSE();
        if (i % kLook == kLook - 1) {
            const auto time = std::chrono::steady_clock::now();
            if (time - last > kDescheduled) break;
            last = time;
        }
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
    // A helper still at its chunk may have been taken off its processor: past
    // a short spin the caller yields its own, which may be the one it needs.
    const auto waiting = std::chrono::steady_clock::now();
    for (unsigned done = Done.load(std::memory_order_acquire), i = 0; done != chunks; ++i) {
        ZOVIRAVA_PAUSE();
        if (i % kLook == kLook - 1 && std::chrono::steady_clock::now() - waiting > kDescheduled)
            std::this_thread::yield();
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
