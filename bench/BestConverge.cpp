/*
 * Runs two forward passes of the search's cost rows over the same samples, one from the true start
 * and one from a guessed row further in, and counts the samples until they agree. RunConverge goes
 * through the signals, resolutions, guesses and starting points and prints a line for each case.
 * Converge moves the two passes on together and compares their rows, which TPass holds. Each case
 * is measured with 64-bit costs and again with 16-bit ones, because agreement can come at a
 * different time in each.
 */
#include "BestConverge.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "BestSignals.h"
#include "codec/BestRows.h"

namespace {

// One forward pass at one width, from the true start or from a guessed row.
template <class TRes, class TCost> struct TPass {
    using TRows = TBestRows<TRes, TCost>;
    using TSample = typename TRes::TSample;

    TPass(const TCodecTables& tables, const std::span<const TSample>& samples, const TBestLattice& lattice,
          typename TRows::TStep step, TCost cap, bool skip)
        : Rows(tables, samples, lattice, step, nullptr, cap, skip, nullptr), Kept(1, TRows::V), Costs(Rows.StartRows()),
          Next(Rows.StartRows()) {}

    // Every value of every StepIndex costs the same (a search that knows
    // nothing), or only the decoder's reset state (value 0, StepIndex 0).
    void Guess(bool reset) {
        // The reset guess gives all states the cap and then one state cost 0. Value 0 lies in the
        // middle of a row, at V / 2 (index 128 if a row had 256 values), and the last two
        // arguments limit the fill to StepIndex 0.
        Rows.FillValues(Costs, 0, TRows::V, reset ? Rows.Cap : TCost{0});
        if (reset) {
            Rows.FillValues(Costs, TRows::V / 2, TRows::V / 2 + 1, TCost{0}, 0, 1);
        }
        // Both guesses have 0 as their smallest cost, so Least has to be set to match the row just
        // filled.
        Costs.Least = 0;
        Costs.Filled = false;
    }

    // Costs is read as the row of sample t afterwards. The samples must come one by one in rising
    // order, since a row is built from the one before it.
    void Advance(std::size_t t) { Rows.Advance(Costs, Next, t, Kept); }

    // The row's values less their smallest, all states.
    std::vector<TCost> Relative() {
        // Taking off the smallest cost makes rows comparable that differ by a constant: 5, 7, 9
        // and 105, 107, 109 both become 0, 2, 4. The result has V entries for each of the 32
        // steps.
        std::vector<TCost> out(TRows::States);
        TCost least = Rows.Cap;
        for (int n = 0; n < 32; ++n)
            for (int i = 0; i < TRows::V; ++i) least = std::min(least, Rows.RowAt(Costs.Rows, n)[i]);
        for (int n = 0; n < 32; ++n)
            for (int i = 0; i < TRows::V; ++i) out[n * TRows::V + i] = Rows.RowAt(Costs.Rows, n)[i] - least;
        return out;
    }

    // Rows must stay declared before Costs and Next: members are initialised in this order, and
    // both are built from Rows.StartRows().
    TRows Rows;
    typename TRows::TKept Kept;
    typename TRows::TCosts Costs;
    typename TRows::TCosts Next;
};

// The first agreement of each kind, counted from the guessed start; -1 means that none came within
// the horizon.
struct TFound {
    long Exact = -1;  // samples until equal up to a constant, all states
    long Stored = -1; // samples until the carried rows (Rows as the pass keeps them) are equal as stored
    long Near = -1;   // samples until equal up to a constant on the states within `near` of the least
};

// From sample `start` on, a guessed pass beside the true one, for `horizon`
// samples: when they first agree.
template <class TRes, class TCost>
TFound Converge(const TCodecTables& tables, std::span<const typename TRes::TSample> samples, std::size_t start,
                std::size_t horizon, bool reset, typename TBestRows<TRes, TCost>::TStep step, TCost cap, bool skip,
                TCost nearLimit) {
    const TBestLattice lattice = BuildLattice<TRes>(tables);
    TPass<TRes, TCost> truth(tables, samples, lattice, step, cap, skip);
    TPass<TRes, TCost> guess(tables, samples, lattice, step, cap, skip);
    // Brings the true pass to the row of sample start, where the guess is put in. With start 2000
    // the first rows compared are those of sample 2001, one sample after the guess.
    for (std::size_t t = 1; t <= start; ++t) truth.Advance(t);
    guess.Guess(reset);
    TFound found;
    // A horizon that reaches past the signal is cut at its last sample.
    const std::size_t end = std::min(samples.size() - 1, start + horizon);
    for (std::size_t t = start + 1; t <= end; ++t) {
        truth.Advance(t);
        guess.Advance(t);
        const long after = static_cast<long>(t - start);
        // Nothing is subtracted here: the least costs and the raw rows must both match. Least is
        // compared first because it is the cheaper test.
        if (found.Stored < 0 && truth.Costs.Least == guess.Costs.Least) {
            bool same = true;
            for (int n = 0; n < 32 && same; ++n)
                same = std::equal(truth.Rows.RowAt(truth.Costs.Rows, n),
                                  truth.Rows.RowAt(truth.Costs.Rows, n) + TRes::Values,
                                  guess.Rows.RowAt(guess.Costs.Rows, n));
            if (same) found.Stored = after;
        }
        // Relative copies all states of both passes, so it is skipped once neither answer is
        // needed any more.
        if (found.Exact < 0 || found.Near < 0) {
            const auto a = truth.Relative();
            const auto b = guess.Relative();
            if (found.Exact < 0 && a == b) found.Exact = after;
            if (found.Near < 0) {
                // A state counts when it is near the least in either row. With a limit of 256,
                // costs of 10 and 300 count as a difference, while 300 and 400 are passed over.
                bool same = true;
                for (std::size_t k = 0; k < a.size() && same; ++k)
                    if (a[k] < nearLimit || b[k] < nearLimit) same = a[k] == b[k];
                if (same) found.Near = after;
            }
        }
        if (found.Exact >= 0 && found.Stored >= 0 && found.Near >= 0) break;
    }
    return found;
}

// The 16-bit step the search would take here (any build gives the same rows).
TBestStep16 Step16() { return SearchIsaAvailable(TSearchIsa::Avx2) ? BestStep16Avx2 : BestStep16Portable; }

// Zero can't come up, as the first comparison is already one sample after the start.
std::string Show(long n) { return n < 0 ? "never" : std::to_string(n); }

} // namespace

int RunConverge(std::size_t horizon) {
    std::printf("samples after the guessed start until the rows agree (never: not within %zu)\n", horizon);
    std::printf("signal     bits  guess  start | exact64: all  near | carried16: stored  near\n");
    for (const TSignal& signal : Signals()) {
        const std::size_t length = signal.Samples16.size();
        for (int bits : {8, 9}) {
            for (bool reset : {false, true}) {
                // For 16,000 samples the guesses start at 2,000, 5,333 and 8,000.
                for (std::size_t start : {length / 8, length / 3, length / 2}) {
                    TFound exact, carried;
                    if (bits == 8) {
                        const std::span<const std::int8_t> s(signal.Samples8);
                        exact =
                            Converge<TBestRes8, std::uint64_t>(kCodecTables8, s, start, horizon, reset,
                                                               BestStep64Portable, std::uint64_t{1} << 62, false, 4096);
                        carried = Converge<TBestRes8, std::uint16_t>(kCodecTables8, s, start, horizon, reset, Step16(),
                                                                     0xFFFF, true, 256);
                    } else {
                        const std::span<const std::int16_t> s(signal.Samples16);
                        exact = Converge<TBestRes9, std::uint64_t>(kCodecTables9, s, start, horizon, reset,
                                                                   BestStep64Portable, std::uint64_t{1} << 62, false,
                                                                   std::uint64_t{1} << 20);
                        carried = Converge<TBestRes9, std::uint16_t>(kCodecTables9, s, start, horizon, reset, Step16(),
                                                                     0xFFFF, true, 4096);
                    }
                    std::printf("%-10s %4d  %5s %6zu | %12s %5s | %17s %5s\n", signal.Name.c_str(), bits,
                                reset ? "reset" : "flat", start, Show(exact.Exact).c_str(), Show(exact.Near).c_str(),
                                Show(carried.Stored).c_str(), Show(carried.Near).c_str());
                    // Shows each line as soon as it is known, even when the output goes to a pipe
                    // or a file.
                    std::fflush(stdout);
                }
            }
        }
    }
    return 0;
}
