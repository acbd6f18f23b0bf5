#include "core/BudgetChoice.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

using TSounds = std::vector<std::vector<TBudgetCandidate>>;

// Each sound's cheapest candidate of at least `least` dB; none when a sound has none.
std::optional<std::vector<std::size_t>> CheapestAtLeast(const TSounds& sounds, double least) {
    std::vector<std::size_t> chosen;
    for (const auto& candidates : sounds) {
        std::optional<std::size_t> best;
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            if (candidates[c].SnrDb < least) continue;
            if (!best || candidates[c].Bytes < candidates[*best].Bytes ||
                (candidates[c].Bytes == candidates[*best].Bytes && candidates[c].SnrDb > candidates[*best].SnrDb))
                best = c;
        }
        if (!best) return std::nullopt;
        chosen.push_back(*best);
    }
    return chosen;
}

TBudgetChoice Describe(const TSounds& sounds, std::vector<std::size_t> chosen, bool fits) {
    TBudgetChoice choice;
    choice.Fits = fits;
    choice.LowestSnrDb = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        choice.Total += sounds[i][chosen[i]].Bytes;
        choice.LowestSnrDb = std::min(choice.LowestSnrDb, sounds[i][chosen[i]].SnrDb);
    }
    choice.Chosen = std::move(chosen);
    return choice;
}

// The best lowest SNR that fits: the cheapest choice at a floor fits for
// every lower floor too, so the floors (every candidate's SNR) are searched
// by halves. Without any fit, the cheapest choice of all, not fitting.
TBudgetChoice BestFloor(const TSounds& sounds, const std::function<bool(const std::vector<std::size_t>&)>& fits) {
    std::vector<double> floors;
    for (const auto& candidates : sounds)
        for (const TBudgetCandidate& candidate : candidates) floors.push_back(candidate.SnrDb);
    std::sort(floors.begin(), floors.end());
    floors.erase(std::unique(floors.begin(), floors.end()), floors.end());
    const double lowest = floors.empty() ? 0.0 : floors.front();
    const std::vector<std::size_t> cheapest = *CheapestAtLeast(sounds, -std::numeric_limits<double>::infinity());
    if (!fits(cheapest)) return Describe(sounds, cheapest, false);
    // floors[low] fits; floors[high] and above do not (high == size: none known).
    std::size_t low = 0, high = floors.size();
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        const auto chosen = CheapestAtLeast(sounds, floors[middle]);
        if (chosen && fits(*chosen))
            low = middle;
        else
            high = middle;
    }
    const double floor = floors.empty() ? lowest : floors[low];
    return Describe(sounds, *CheapestAtLeast(sounds, floor), true);
}

// Raises sounds one step at a time to their largest candidate of at least the
// floor that still fits, until none can be raised.
void RaiseGreedily(const TSounds& sounds, double floor, std::vector<std::size_t>& chosen,
                   const std::function<bool(const std::vector<std::size_t>&)>& fits) {
    for (bool raised = true; raised;) {
        raised = false;
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            std::vector<std::size_t> order;
            for (std::size_t c = 0; c < sounds[i].size(); ++c)
                if (sounds[i][c].SnrDb >= floor && sounds[i][c].Bytes > sounds[i][chosen[i]].Bytes) order.push_back(c);
            std::sort(order.begin(), order.end(),
                      [&](std::size_t a, std::size_t b) { return sounds[i][a].Bytes > sounds[i][b].Bytes; });
            for (std::size_t c : order) {
                const std::size_t was = chosen[i];
                chosen[i] = c;
                if (fits(chosen)) {
                    raised = true;
                    break;
                }
                chosen[i] = was;
            }
        }
    }
}

// The most bytes within room with every candidate at least the floor: each
// total reachable after each sound, with the step that reached it. False
// when the totals grow past what is worth keeping.
bool MostBytes(const TSounds& sounds, double floor, std::uint64_t room, std::vector<std::size_t>& chosen) {
    constexpr std::size_t StateLimit = 2'000'000;
    struct TStep {
        std::uint64_t Total;
        std::uint32_t From;      // index in the previous layer
        std::uint32_t Candidate; // of this sound
    };
    std::vector<std::vector<TStep>> layers;
    std::vector<TStep> layer{{0, 0, 0}};
    std::size_t kept = 0;
    for (const auto& candidates : sounds) {
        std::vector<TStep> next;
        for (std::uint32_t from = 0; from < layer.size(); ++from)
            for (std::uint32_t c = 0; c < candidates.size(); ++c) {
                if (candidates[c].SnrDb < floor) continue;
                const std::uint64_t total = layer[from].Total + candidates[c].Bytes;
                if (total <= room && total >= layer[from].Total) next.push_back({total, from, c});
            }
        std::stable_sort(next.begin(), next.end(), [](const TStep& a, const TStep& b) { return a.Total < b.Total; });
        next.erase(
            std::unique(next.begin(), next.end(), [](const TStep& a, const TStep& b) { return a.Total == b.Total; }),
            next.end());
        kept += next.size();
        if (next.empty() || kept > StateLimit) return false;
        layers.push_back(layer);
        layer = std::move(next);
    }
    // Back from the largest total.
    std::uint32_t at = static_cast<std::uint32_t>(layer.size() - 1);
    chosen.assign(sounds.size(), 0);
    for (std::size_t i = sounds.size(); i-- > 0;) {
        chosen[i] = layer[at].Candidate;
        at = layer[at].From;
        layer = std::move(layers[i]);
    }
    return true;
}

} // namespace

TBudgetChoice ChooseWithinBytes(const TSounds& sounds, std::uint64_t room) {
    const auto fits = [&](const std::vector<std::size_t>& chosen) {
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            total += sounds[i][chosen[i]].Bytes;
            if (total > room) return false;
        }
        return true;
    };
    TBudgetChoice choice = BestFloor(sounds, fits);
    if (!choice.Fits) return choice;
    std::vector<std::size_t> chosen;
    if (MostBytes(sounds, choice.LowestSnrDb, room, chosen)) return Describe(sounds, std::move(chosen), true);
    RaiseGreedily(sounds, choice.LowestSnrDb, choice.Chosen, fits);
    return Describe(sounds, std::move(choice.Chosen), true);
}

TBudgetChoice ChooseWithin(const TSounds& sounds, const std::function<bool(const std::vector<std::size_t>&)>& fits) {
    TBudgetChoice choice = BestFloor(sounds, fits);
    if (!choice.Fits) return choice;
    RaiseGreedily(sounds, choice.LowestSnrDb, choice.Chosen, fits);
    return Describe(sounds, std::move(choice.Chosen), true);
}
