// The portable build of the exact search's step: the reference the vector
// builds must match bit for bit, and the one that carries 64-bit costs.
#include <algorithm>
#include <cstdint>

#include "codec/BestSearchDetail.h"

namespace {

template <class TCost>
TCost BestStepPortable(const TBestStepJob<TCost>& job)
{
    TCost least = job.Cap;
    const int values = job.Values;
    for (int n = 0; n < 32; ++n) {
        const int first = job.Begin[n];
        const int last = job.Begin[n + 1];
        TCost* row = job.Next + n * job.Stride + job.Pad;
        TCost* keep = job.Keep + n * values;
        for (int i = job.Lo; i < job.Hi; ++i) {
            const TCost* base = job.Rows + job.Pad + i;
            TCost best = job.Cap;
            for (int j = first; j < last; ++j)
                best = std::min(best, base[job.Offset[j]]);
            const TCost sum = best + job.Errors[i];
            const TCost cost = static_cast<TCost>(std::min(sum < best ? job.Cap : sum, job.Cap) - job.Bias);
            row[i] = cost;
            keep[i] = cost;
            if (job.Wraps && i >= values - job.Pad)
                row[i - values] = cost;
            if (job.Wraps && i < job.Pad)
                row[i + values] = cost;
            least = std::min(least, cost);
        }
    }
    return least;
}

} // namespace

std::uint16_t BestStep16Portable(const TBestStepJob<std::uint16_t>& job) { return BestStepPortable(job); }
std::uint32_t BestStep32Portable(const TBestStepJob<std::uint32_t>& job) { return BestStepPortable(job); }
std::uint64_t BestStep64Portable(const TBestStepJob<std::uint64_t>& job) { return BestStepPortable(job); }
