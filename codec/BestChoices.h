#pragma once
// Each state's choice over the blocks of a cost row asked for, written as
// plain loops over 16 values that the compiler vectorises for the build's
// instruction set (included by the builds inside their target region).
template <class TCost> void BestChoicesLoop(const TBestChoiceJob<TCost>& job) {
    const int values = job.Values;
    const int blocks = values / 16;
    const std::uint32_t all = blocks >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << blocks) - 1;
    const TCost* base = job.Rows + job.Pad;
    for (int n = job.FirstRow; n < job.LastRow; ++n) {
        std::int16_t* chosen = job.Chosen + n * values;
        const int first = job.Begin[n];
        const int last = job.Begin[n + 1];
        for (std::uint32_t mask = job.Masks ? job.Masks[n] & all : all; mask; mask &= mask - 1) {
            const int lo = 16 * std::countr_zero(mask);
            std::int16_t* to = chosen + lo;
            if (first == last) {
                std::fill_n(to, 16, std::int16_t{-1});
                continue;
            }
            TCost best[16];
            std::int16_t pick[16];
            const TCost* from = base + job.Offset[first] + lo;
            for (int i = 0; i < 16; ++i) {
                best[i] = from[i];
                pick[i] = static_cast<std::int16_t>(first);
            }
            for (int j = first + 1; j < last; ++j) {
                const TCost* source = base + job.Offset[j] + lo;
                const auto k = static_cast<std::int16_t>(j);
                for (int i = 0; i < 16; ++i) {
                    const TCost cost = source[i];
                    const bool less = cost < best[i];
                    best[i] = less ? cost : best[i];
                    pick[i] = less ? k : pick[i];
                }
            }
            std::copy_n(pick, 16, to);
        }
    }
}
