#pragma once
#include <cstdint>
#include <functional>
#include <vector>

// One setting a sound may be converted with: what it costs and how good it is.
struct TBudgetCandidate {
    std::uint64_t Bytes = 0;
    double SnrDb = 0;
};

struct TBudgetChoice {
    bool Fits = false;
    // Per sound, the index of its candidate; without a fit, the cheapest of
    // each, so that the caller can say by how much they are over.
    std::vector<std::size_t> Chosen;
    double LowestSnrDb = 0;
    std::uint64_t Total = 0; // the chosen candidates' bytes
};

// Chooses one candidate for each sound (each has at least one) so that they
// fit `room` bytes together, with the best lowest SNR among them and, among
// choices of that lowest SNR, the most bytes. Exact for the candidates given
// while the totals that choices can reach stay countable; beyond that the
// lowest SNR is still exact and the bytes are raised greedily.
TBudgetChoice ChooseWithinBytes(const std::vector<std::vector<TBudgetCandidate>>& sounds, std::uint64_t room);

// The same where what fits is not a plain sum (sounds in fixed-size banks):
// `fits` tells whether the candidates chosen fit. It must hold for any choice
// whose every candidate is no larger than those of a choice it holds for.
// The lowest SNR is exact; the bytes are raised greedily.
TBudgetChoice ChooseWithin(const std::vector<std::vector<TBudgetCandidate>>& sounds,
                           const std::function<bool(const std::vector<std::size_t>& chosen)>& fits);
