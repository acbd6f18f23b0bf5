#pragma once
// Cost rows of consecutive samples as the traceback reads them: one slot per
// sample (modulo the number of slots), without padding. Only the span of
// values that the step computed is stored; the rest of every row holds one
// lower bound, the row's floor.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

template <class TCost> class TBestKept {
public:
    struct TMeta {
        int Lo = 0; // computed values Lo..Hi-1 of every row
        int Hi = 0;
        TCost Floor = 0;          // the cost of every value outside Lo..Hi-1
        TCost Bias = 0;           // subtracted by the step that made the row
        std::uint64_t Offset = 0; // what the row's costs are relative to
    };

    TBestKept(std::size_t slots, std::size_t states)
        : Slots(slots), States(states), Data(std::make_unique_for_overwrite<TCost[]>(slots * states)), Meta(slots) {}

    TCost* Row(std::size_t t) { return Data.get() + (t % Slots) * States; }
    const TCost* Row(std::size_t t) const { return Data.get() + (t % Slots) * States; }
    TCost Value(std::size_t t, int state, int values) const {
        const TMeta& meta = At(t);
        const int index = state % values;
        return index >= meta.Lo && index < meta.Hi ? Row(t)[state] : meta.Floor;
    }
    TMeta& At(std::size_t t) { return Meta[t % Slots]; }
    const TMeta& At(std::size_t t) const { return Meta[t % Slots]; }
    std::size_t Bytes() const { return Slots * States * sizeof(TCost) + Meta.size() * sizeof(TMeta); }

private:
    std::size_t Slots;
    std::size_t States;
    std::unique_ptr<TCost[]> Data; // left uninitialised: only the computed spans are ever read
    std::vector<TMeta> Meta;
};
