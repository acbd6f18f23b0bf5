// The portable build of the exact search's step: the reference the vector
// builds must match bit for bit, and the one that carries 64-bit costs.
#include <algorithm>
#include <cstdint>

#include "codec/BestSearchDetail.h"

namespace {

template <class TCost> TCost BestStepPortable(const TBestStepJob<TCost>& job) {
    TCost least = job.Cap;
    const int values = job.Values;
    const int stride = 3 * values;
    for (int n = 0; n < 32; ++n) {
        const int first = job.Begin[n];
        const int last = job.Begin[n + 1];
        TCost* out = job.Next + n * stride + values;
        std::uint8_t* decisions = job.Decisions + n * values;
        if (first == last) {
            std::fill(out, out + values, static_cast<TCost>(job.Cap - job.Bias));
            least = std::min(least, static_cast<TCost>(job.Cap - job.Bias));
            std::fill(decisions, decisions + values, std::uint8_t{0xFF});
            continue;
        }
        for (int i = 0; i < values; ++i) {
            const TCost* base = job.Rows + values + i;
            TCost best = base[job.Offset[first]];
            std::uint8_t chosen = 0;
            for (int j = first + 1; j < last; ++j) {
                const TCost candidate = base[job.Offset[j]];
                if (candidate < best) {
                    best = candidate;
                    chosen = static_cast<std::uint8_t>(j - first);
                }
            }
            const TCost sum = best + job.Errors[i];
            out[i] = static_cast<TCost>(std::min(sum < best ? job.Cap : sum, job.Cap) - job.Bias);
            decisions[i] = chosen;
            least = std::min(least, out[i]);
        }
    }
    return least;
}

} // namespace

std::uint16_t BestStep16Portable(const TBestStepJob<std::uint16_t>& job) { return BestStepPortable(job); }
std::uint32_t BestStep32Portable(const TBestStepJob<std::uint32_t>& job) { return BestStepPortable(job); }
std::uint64_t BestStep64Portable(const TBestStepJob<std::uint64_t>& job) { return BestStepPortable(job); }
