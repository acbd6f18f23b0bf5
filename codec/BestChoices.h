#pragma once
// Each state's choice over a whole cost row, written as plain loops that the
// compiler vectorises for the build's instruction set (included by the builds
// inside their target region).
template <class TCost> void BestChoicesLoop(const TBestChoiceJob<TCost>& job) {
    const int values = job.Values;
    TCost best[512];
    for (int n = job.FirstRow; n < job.LastRow; ++n) {
        std::int16_t* chosen = job.Chosen + n * values;
        const int first = job.Begin[n];
        const int last = job.Begin[n + 1];
        if (first == last) {
            std::fill(chosen, chosen + values, std::int16_t{-1});
            continue;
        }
        const TCost* base = job.Rows + job.Pad;
        const TCost* from = base + job.Offset[first];
        for (int i = 0; i < values; ++i) {
            best[i] = from[i];
            chosen[i] = static_cast<std::int16_t>(first);
        }
        for (int j = first + 1; j < last; ++j) {
            const TCost* source = base + job.Offset[j];
            const auto k = static_cast<std::int16_t>(j);
            for (int i = 0; i < values; ++i) {
                const TCost cost = source[i];
                const bool less = cost < best[i];
                best[i] = less ? cost : best[i];
                chosen[i] = less ? k : chosen[i];
            }
        }
    }
}
