#pragma once
// The memory of the exact search's kept rows. Every pass keeps its rows in a
// store of its own, taken from a budget of such stores shared by the searches
// of one file (the two parts of a file split in time). When its paths take
// longer to merge than its store holds, a pass takes another store from what
// the budget has left, rather than searching stretches again with fewer
// states left out or, at the last, solving the rest of the file from
// checkpoints, which costs several steps per sample to the end.
#include <algorithm>
#include <atomic>
#include <cstddef>

class TBestBudget {
public:
    explicit TBestBudget(int stores) : Left(stores) {}

    // A pass's own store: held whether or not the budget has one left, so
    // that every pass can run.
    void Hold(int stores) { Left.fetch_sub(stores); }
    // More, only when the budget has them left.
    bool Take(int stores) {
        int left = Left.load();
        while (left >= stores)
            if (Left.compare_exchange_weak(left, left - stores)) return true;
        return false;
    }
    void Give(int stores) { Left.fetch_add(stores); }

private:
    std::atomic<int> Left;
};

// The stores one pass holds (none counted without a budget), given back at
// its end.
class TBestStores {
public:
    // The pass's first store, whether or not the budget has it left.
    explicit TBestStores(TBestBudget* budget) : Budget(budget) {
        if (Budget) Budget->Hold(Count);
    }
    ~TBestStores() {
        if (Budget) Budget->Give(Count);
    }
    TBestStores(const TBestStores&) = delete;
    TBestStores& operator=(const TBestStores&) = delete;

    // One more, when the budget has one left and grow() finds the memory.
    template <class TGrow> bool Add(TGrow grow) {
        if (!Budget || !Budget->Take(1)) return false;
        if (!grow()) {
            Budget->Give(1);
            return false;
        }
        ++Count;
        return true;
    }

private:
    TBestBudget* Budget;
    int Count = 1;
};

// The bytes of a pass's search state, now and at most, for its figures.
struct TBestBytes {
    std::size_t Live = 0;
    std::size_t Peak = 0;
};

// Counts bytes in while a scope holds them.
class TBestHeld {
public:
    TBestHeld(TBestBytes& bytes, std::size_t count) : Bytes(bytes) { Add(count); }
    ~TBestHeld() { Bytes.Live -= Count; }
    TBestHeld(const TBestHeld&) = delete;
    TBestHeld& operator=(const TBestHeld&) = delete;

    void Add(std::size_t more) {
        Count += more;
        Bytes.Live += more;
        Bytes.Peak = std::max(Bytes.Peak, Bytes.Live);
    }

private:
    TBestBytes& Bytes;
    std::size_t Count = 0;
};
