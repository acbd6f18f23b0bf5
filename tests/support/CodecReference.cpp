/*
 * Finds the code with the smallest summed absolute error over the current sample and up to depth
 * samples after it. Each of the sixteen codes is tried in turn, and the search recurses on the
 * reconstructed value and adapted step index that the code leads to. The caller must pass a
 * position inside samples, because it is read before any check.
 */
#include "support/CodecReference.h"

#include <cstdlib>

TSearchResult ReferenceFindBestCode8(const TCodecTables& tables, std::span<const std::int8_t> samples,
                                     std::int8_t previous, std::int8_t stepIndex, std::int16_t depth,
                                     std::int32_t position) {
    const std::int32_t count = static_cast<std::int32_t>(samples.size());
    const int target = samples[static_cast<std::size_t>(position)];
    // The last sample has no successor, so the look-ahead ends there and position + 1 stays in
    // range: with 10 samples, position 9 forces depth 0.
    if (position >= count - 1) depth = 0;
    TSearchResult best{1000, 0};
    for (int code = 0; code < 16; ++code) {
        // Codes 6 and 7 share magnitude 3, so they adapt the step index alike and differ only in
        // the reconstructed value.
        const int magnitude = code / 2;
        const std::int8_t value = Reconstruct8(tables, previous, stepIndex, code);
        std::int32_t cost = std::abs(target - value);
        if (depth > 0) {
            const std::int8_t next = AdaptStepIndex(tables, stepIndex, magnitude);
            cost +=
                ReferenceFindBestCode8(tables, samples, value, next, static_cast<std::int16_t>(depth - 1), position + 1)
                    .Cost;
        }
        // On a tie the lower code stays.
        if (cost < best.Cost) {
            best.Cost = cost;
            best.Code = static_cast<std::uint16_t>(code);
        }
    }
    return best;
}

TSearchResult ReferenceFindBestCode9(const TCodecTables& tables, std::span<const std::int16_t> samples,
                                     std::int16_t previous, std::int8_t stepIndex, std::int16_t depth,
                                     std::int32_t position) {
    const std::int32_t count = static_cast<std::int32_t>(samples.size());
    const std::int32_t target = samples[static_cast<std::size_t>(position)];
    if (position >= count - 1) depth = 0;
    TSearchResult best{300000, 0};
    for (int code = 0; code < 16; ++code) {
        const int magnitude = code / 2;
        const std::int32_t value = Reconstruct9(tables, previous, stepIndex, code);
        // Must precede the narrowing cast below. If all codes are skipped, the returned 300000
        // makes the calling level reject that path too.
        if (value > 32767 || value < -32768) continue;
        std::int32_t cost = std::abs(target - value);
        if (depth > 0) {
            const std::int8_t next = AdaptStepIndex(tables, stepIndex, magnitude);
            cost += ReferenceFindBestCode9(tables, samples, static_cast<std::int16_t>(value), next,
                                           static_cast<std::int16_t>(depth - 1), position + 1)
                        .Cost;
        }
        if (cost < best.Cost) {
            best.Cost = cost;
            best.Code = static_cast<std::uint16_t>(code);
        }
    }
    return best;
}
