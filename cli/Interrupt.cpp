#include "cli/Interrupt.h"

#include <csignal>
#include <cstdio>

#include "base/TemporaryRegistry.h"
#include "core/messages/Messages.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// A signal handler can reach nothing but static lock-free state.
std::atomic<bool> gRequested{false};
std::atomic<int> gSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

extern "C" void OnInterrupt(int signal) {
    if (gRequested.exchange(true)) {
        // Asked twice: the user wants out now, but not at the price of
        // hidden temporaries left in the destination folders.
        RemoveRegisteredTemporaries();
#ifndef _WIN32
        _exit(128 + signal);
#else
        std::_Exit(128 + signal);
#endif
    }
    gSignal = signal;
}

} // namespace

void InstallInterruptHandlers() {
#ifndef _WIN32
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#else
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
#endif
}

const std::atomic<bool>& InterruptRequested() { return gRequested; }

int InterruptExitStatus() { return gRequested ? 128 + gSignal.load() : 0; }

int ReportInterrupt() {
    std::fprintf(stderr, "%s\n", kInterruptedLine);
    return InterruptExitStatus();
}
