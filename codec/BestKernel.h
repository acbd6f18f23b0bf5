#pragma once
// The vectorised step of the exact search, written once over a lane type.
// Included by the SSE4.1 and AVX2 builds inside their target region; TOps
// gives the lane operations for one instruction set and cost width.
template <class TOps, class TCost>
void BestStepVector(const TBestStepJob<TCost>& job)
{
    using TVec = typename TOps::TVec;
    constexpr int lanes = TOps::Lanes;
    const int values = job.Values;
    const int stride = 3 * values;
    const TVec cap = TOps::Set1(job.Cap);
    for (int n = 0; n < 32; ++n) {
        const int first = job.Begin[n];
        const int last = job.Begin[n + 1];
        TCost* out = job.Next + n * stride + values;
        std::uint8_t* decisions = job.Decisions + n * values;
        if (first == last) {
            // No code leads here: the state is unreachable.
            for (int i = 0; i < values; i += lanes) {
                TOps::Store(out + i, cap);
                TOps::StoreDecisions(decisions + i, TOps::Set1(static_cast<TCost>(0xFF)));
            }
            continue;
        }
        for (int i = 0; i < values; i += lanes) {
            const TCost* base = job.Rows + values + i;
            TVec best = TOps::Load(base + job.Source[first] * stride - job.Shift[first]);
            TVec chosen = TOps::Set1(0);
            for (int j = first + 1; j < last; ++j) {
                const TVec candidate = TOps::Load(base + job.Source[j] * stride - job.Shift[j]);
                const TVec lower = TOps::Min(best, candidate);
                // Only a strictly smaller cost replaces the earlier contributor.
                chosen = TOps::Blend(TOps::Set1(static_cast<TCost>(j - first)), chosen, TOps::Equal(lower, best));
                best = lower;
            }
            TOps::Store(out + i, TOps::AddCapped(best, TOps::Load(job.Errors + i), cap));
            TOps::StoreDecisions(decisions + i, chosen);
        }
    }
}
