#pragma once
// The vectorised step of the exact search, written once over a lane type.
// Included by the SSE4.1 and AVX2 builds inside their target region; TOps
// gives the lane operations for one instruction set and cost width. Four
// vectors of states are carried at once so that each contributor's offset is
// read once for all four.
template <class TOps, class TCost> TCost BestStepVector(const TBestStepJob<TCost>& job) {
    using TVec = typename TOps::TVec;
    constexpr int lanes = TOps::Lanes;
    constexpr int group = 4 * lanes;
    const int values = job.Values;
    const int stride = 3 * values;
    const TVec cap = TOps::Set1(job.Cap);
    const TVec bias = TOps::Set1(job.Bias);
    const TVec one = TOps::Set1(1);
    TVec least = cap;
    for (int n = 0; n < 32; ++n) {
        const int first = job.Begin[n];
        const int last = job.Begin[n + 1];
        TCost* out = job.Next + n * stride + values;
        std::uint8_t* decisions = job.Decisions + n * values;
        if (first == last) {
            // No code leads here: the state is unreachable.
            const TVec unreachable = TOps::Sub(cap, bias);
            for (int i = 0; i < values; i += lanes) {
                TOps::Store(out + i, unreachable);
                TOps::StoreDecisions(decisions + i, TOps::Set1(static_cast<TCost>(0xFF)));
            }
            least = TOps::Min(least, unreachable);
            continue;
        }
        for (int i = 0; i < values; i += group) {
            const TCost* base = job.Rows + values + i;
            const TCost* from = base + job.Offset[first];
            TVec best[4] = {TOps::Load(from), TOps::Load(from + lanes), TOps::Load(from + 2 * lanes),
                            TOps::Load(from + 3 * lanes)};
            TVec chosen[4] = {TOps::Set1(0), TOps::Set1(0), TOps::Set1(0), TOps::Set1(0)};
            TVec index = TOps::Set1(0);
            for (int j = first + 1; j < last; ++j) {
                index = TOps::Add(index, one);
                const TCost* source = base + job.Offset[j];
                for (int g = 0; g < 4; ++g) {
                    const TVec lower = TOps::Min(best[g], TOps::Load(source + g * lanes));
                    // Only a strictly smaller cost replaces the earlier contributor.
                    chosen[g] = TOps::Blend(index, chosen[g], TOps::Equal(lower, best[g]));
                    best[g] = lower;
                }
            }
            for (int g = 0; g < 4; ++g) {
                const int at = i + g * lanes;
                const TVec cost = TOps::Sub(TOps::AddCapped(best[g], TOps::Load(job.Errors + at), cap), bias);
                TOps::Store(out + at, cost);
                TOps::StoreDecisions(decisions + at, chosen[g]);
                least = TOps::Min(least, cost);
            }
        }
    }
    return TOps::Smallest(least);
}
