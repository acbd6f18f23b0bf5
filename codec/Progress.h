#pragma once
// Progress of the current file: one callback type and one reporter for every
// stage that counts its work (the coders, the exact search, the PCM writer).
// It lives with the coder, the lowest layer that reports; the conversion
// above it takes the same type.
#include <cstdint>
#include <functional>
#include <utility>

// Called with the percentage of the current file done, 0 to 100.
using TProgressFn = std::function<void(int percent)>;

// Passes a percentage on only when it moves forward: the gauge repaints on
// every value it gets, and a figure never goes back.
class TProgressReporter {
public:
    TProgressReporter() = default;
    explicit TProgressReporter(TProgressFn report) : Report(std::move(report)) {}

    void Send(int percent) {
        if (percent <= Sent || !Report) return;
        Sent = percent;
        Report(percent);
    }
    // done of total units, in whole percent rounded down; nothing for an empty total.
    void SendPart(std::uint64_t done, std::uint64_t total) {
        if (total == 0 || !Report) return;
        Send(static_cast<int>(done * 100 / total));
    }
    // The last figure passed on; -1 before the first.
    int Last() const { return Sent; }

private:
    TProgressFn Report;
    int Sent = -1;
};
