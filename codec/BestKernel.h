#pragma once
// The vectorised step of the exact search, written once over a lane type.
// Included by the SSE4.1 and AVX2 builds inside their target region; TOps
// gives the lane operations for one instruction set and cost width. G vectors
// of states are carried at once so that each contributor's offset is read
// once for all of them. Only costs are computed: the traceback finds the
// chosen contributor of the few states it visits from the kept rows.
template <class TOps, class TCost, int G>
void BestSpanVector(const TBestStepJob<TCost>& job, int n, int i, typename TOps::TVec& least) {
    using TVec = typename TOps::TVec;
    constexpr int lanes = TOps::Lanes;
    const int first = job.Begin[n];
    const int last = job.Begin[n + 1];
    TVec best[G];
    if (first == last) {
        for (int g = 0; g < G; ++g) best[g] = TOps::Set1(job.Cap);
    } else {
        const TCost* base = job.Rows + job.Pad + i;
        const TCost* from = base + job.Offset[first];
        for (int g = 0; g < G; ++g) best[g] = TOps::Load(from + g * lanes);
        for (int j = first + 1; j < last; ++j) {
            const TCost* source = base + job.Offset[j];
            for (int g = 0; g < G; ++g) best[g] = TOps::Min(best[g], TOps::Load(source + g * lanes));
        }
    }
    const TVec cap = TOps::Set1(job.Cap);
    const TVec bias = TOps::Set1(job.Bias);
    const int values = job.Values;
    TCost* row = job.Next + n * job.Stride + job.Pad;
    TCost* keep = job.Keep + (n - job.FirstRow) * job.KeepStride;
    for (int g = 0; g < G; ++g) {
        const int at = i + g * lanes;
        const TVec cost = TOps::Sub(TOps::AddCapped(best[g], TOps::Load(job.Errors + at), cap), bias);
        TOps::Store(row + at, cost);
        TOps::Store(keep + (at - job.Lo), cost);
        least = TOps::Min(least, cost);
    }
    // The copies in the wrapping padding, by blocks of 16 values: a vector
    // wider than that may straddle the padding's edge.
    if (job.Wraps)
        for (int at = i; at < i + G * lanes; at += 16) {
            if (at >= values - job.Pad) std::memcpy(row + at - values, row + at, 16 * sizeof(TCost));
            if (at < job.Pad) std::memcpy(row + at + values, row + at, 16 * sizeof(TCost));
        }
}

// TTail: the lane operations for a rest narrower than one TOps vector (spans
// are whole blocks of 16 values; the widest vectors hold 32).
template <class TOps, class TCost, class TTail = TOps> TCost BestStepVector(const TBestStepJob<TCost>& job) {
    constexpr int lanes = TOps::Lanes;
    typename TOps::TVec least = TOps::Set1(job.Cap);
    typename TTail::TVec tailLeast = TTail::Set1(job.Cap);
    for (int n = job.FirstRow; n < job.LastRow; ++n) {
        int i = job.Lo;
        for (; i + 4 * lanes <= job.Hi; i += 4 * lanes) BestSpanVector<TOps, TCost, 4>(job, n, i, least);
        // Three vectors at once rather than two and one: each contributor's
        // offset read, and its loop run, once for all of them.
        if (i + 3 * lanes <= job.Hi) {
            BestSpanVector<TOps, TCost, 3>(job, n, i, least);
            i += 3 * lanes;
        } else if (i + 2 * lanes <= job.Hi) {
            BestSpanVector<TOps, TCost, 2>(job, n, i, least);
            i += 2 * lanes;
        }
        if (i + lanes <= job.Hi) {
            BestSpanVector<TOps, TCost, 1>(job, n, i, least);
            i += lanes;
        }
        for (; i < job.Hi; i += TTail::Lanes) BestSpanVector<TTail, TCost, 1>(job, n, i, tailLeast);
    }
    return std::min(TOps::Smallest(least), TTail::Smallest(tailLeast));
}
