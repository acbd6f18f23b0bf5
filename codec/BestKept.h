#pragma once
// Cost rows of consecutive samples as the traceback reads them: one slot per
// sample (modulo the number of slots), without padding. Only the span of
// values that the step computed is stored; the rest of a row is a lower bound
// that follows from the sample's errors and the bias, see TBestRun::Value.
#include <cstddef>
#include <cstdint>
#include <vector>

template <class TCost>
class TBestKept {
public:
    struct TMeta {
        int Lo = 0;               // computed values Lo..Hi-1 of every row
        int Hi = 0;
        TCost Bias = 0;           // subtracted by the step that made the row
        std::uint64_t Offset = 0; // what the row's costs are relative to
    };

    TBestKept(std::size_t slots, std::size_t states)
        : Slots(slots), States(states), Data(slots * states), Meta(slots) {}

    TCost* Row(std::size_t t) { return Data.data() + (t % Slots) * States; }
    const TCost* Row(std::size_t t) const { return Data.data() + (t % Slots) * States; }
    TMeta& At(std::size_t t) { return Meta[t % Slots]; }
    const TMeta& At(std::size_t t) const { return Meta[t % Slots]; }
    std::size_t Bytes() const { return Data.size() * sizeof(TCost) + Meta.size() * sizeof(TMeta); }

private:
    std::size_t Slots;
    std::size_t States;
    std::vector<TCost> Data;
    std::vector<TMeta> Meta;
};
