#pragma once
#include <cstdint>
#include <functional>

// Progress of the current file in percent, 0 to 100.
using TPercentFn = std::function<void(int percent)>;

// Passes a percentage on only when it changes: the gauge repaints on every
// value it gets.
class TPercentReporter {
public:
    explicit TPercentReporter(const TPercentFn& report) : Report(report) {}
    void Send(std::int64_t percent) {
        if (percent == Last || !Report) return;
        Last = percent;
        Report(static_cast<int>(percent));
    }

private:
    const TPercentFn& Report;
    std::int64_t Last = -1;
};
