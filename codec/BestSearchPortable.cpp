// The portable build of the exact search's step: the reference the vector
// builds must match bit for bit, and the one that carries 64-bit costs.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "codec/BestSearchDetail.h"

namespace {
#include "codec/BestBounds.h"
#include "codec/BestChoices.h"

// Computes rows FirstRow to LastRow - 1 over states Lo to Hi - 1 and returns the least cost
// written, after Bias, or Cap if nothing is lower. Hi - Lo must not exceed 512, the size of best.
template <class TCost> TCost BestStepPortable(const TBestStepJob<TCost>& job) {
    TCost least = job.Cap;
    const int values = job.Values;
    const int width = job.Hi - job.Lo;
    TCost best[512];
    for (int n = job.FirstRow; n < job.LastRow; ++n) {
        // Starting at Cap leaves a row without contributors saturated.
        std::fill(best, best + width, job.Cap);
        // Contributor by contributor over the whole span, which compilers vectorise.
        for (int j = job.Begin[n]; j < job.Begin[n + 1]; ++j) {
            const TCost* source = job.Rows + job.Pad + job.Lo + job.Offset[j];
            for (int k = 0; k < width; ++k) best[k] = std::min(best[k], source[k]);
        }
        TCost* row = job.Next + n * job.Stride + job.Pad;
        // Keep is packed: its first row is FirstRow and its first column Lo, with no padding.
        TCost* keep = job.Keep + (n - job.FirstRow) * job.KeepStride;
        for (int i = job.Lo; i < job.Hi; ++i) {
            const TCost lowest = best[i - job.Lo];
            const TCost sum = lowest + job.Errors[i];
            // An unsigned sum that wraps comes out below lowest and saturates: at 16 bits, 65000 +
            // 1000 gives 464, so Cap is taken. Bias comes off after the clamp, so it must not
            // exceed the clamped sum.
            const TCost cost = static_cast<TCost>(std::min(sum < lowest ? job.Cap : sum, job.Cap) - job.Bias);
            row[i] = cost;
            keep[i - job.Lo] = cost;
            // Both ends are mirrored into the padding, so shifted reads in the next step need no
            // wrapping: with 512 values and Pad 16, state 500 also goes to -12 and state 3 to 515.
            if (job.Wraps && i >= values - job.Pad) row[i - values] = cost;
            if (job.Wraps && i < job.Pad) row[i + values] = cost;
            least = std::min(least, cost);
        }
    }
    return least;
}

} // namespace

std::uint16_t BestStep16Portable(const TBestStepJob<std::uint16_t>& job) { return BestStepPortable(job); }
std::uint32_t BestStep32Portable(const TBestStepJob<std::uint32_t>& job) { return BestStepPortable(job); }
std::uint64_t BestStep64Portable(const TBestStepJob<std::uint64_t>& job) { return BestStepPortable(job); }
void BestChoices16Portable(const TBestChoiceJob<std::uint16_t>& job) { BestChoicesLoop(job); }
void BestChoices32Portable(const TBestChoiceJob<std::uint32_t>& job) { BestChoicesLoop(job); }
void BestChoices64Portable(const TBestChoiceJob<std::uint64_t>& job) { BestChoicesLoop(job); }
namespace {
template <class TCost> TCost FloorsPortable(const TBestFloorJob<TCost>& job) {
    // Each floor reads 16 consecutive costs, so all 16 must be readable at p.
    return BestFloorsLoop(job, [](const TCost* p) { return *std::min_element(p, p + 16); });
}
} // namespace

// The member's function pointer type picks the cost width of FloorsPortable.
TBestBlockFns<std::uint16_t> BestBlocks16Portable() { return {BestBoundsLoop, FloorsPortable, BestFillLoop}; }
TBestBlockFns<std::uint32_t> BestBlocks32Portable() { return {BestBoundsLoop, FloorsPortable, BestFillLoop}; }
