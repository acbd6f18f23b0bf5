#include "base/TemporaryRegistry.h"

#include <atomic>
#include <chrono>
#include <thread>

#ifdef _WIN32
#include <cwchar>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Four outputs a job and -j up to 1024, with room to spare.
constexpr int kSlots = 8192;

// A slot holds nothing, a registered path, or kTaken once a handler took it.
const TNativePathChar kTakenMark = 0;
const TNativePathChar* const kTaken = &kTakenMark;
std::atomic<const TNativePathChar*> gSlots[kSlots];
static_assert(std::atomic<const TNativePathChar*>::is_always_lock_free);

} // namespace

int RegisterTemporary(const TNativePathChar* path) {
    for (int i = 0; i < kSlots; ++i) {
        const TNativePathChar* expected = nullptr;
        if (gSlots[i].load(std::memory_order_relaxed) == nullptr &&
            gSlots[i].compare_exchange_strong(expected, path, std::memory_order_acq_rel))
            return i;
    }
    return -1;
}

void UnregisterTemporary(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    const TNativePathChar* path = gSlots[slot].load(std::memory_order_acquire);
    if (path != kTaken && gSlots[slot].compare_exchange_strong(path, nullptr, std::memory_order_acq_rel)) return;
    // A handler holds the path and is about to end the process.
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

void RemoveRegisteredTemporaries() {
    for (std::atomic<const TNativePathChar*>& slot : gSlots) {
        const TNativePathChar* path = slot.exchange(kTaken, std::memory_order_acq_rel);
        if (path == nullptr || path == kTaken) continue;
#ifdef _WIN32
        _wunlink(path);
#else
        unlink(path);
#endif
    }
}
