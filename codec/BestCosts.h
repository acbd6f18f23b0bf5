#pragma once
// The exact search's cost rows of one sample.
#include <cstdint>
#include <vector>

#include "codec/BestAligned.h"

template <class TCost> using TBestRowStore = std::vector<TCost, TBestAligned<TCost>>;

// Padded cost rows and their smallest entry. Filled: every value outside
// Lo..Hi-1 holds Floor, so the next fill only touches what changed.
template <class TCost> struct TBestCosts {
    TBestRowStore<TCost> Rows;
    TCost Least = 0;
    bool Filled = false;
    int Lo = 0;
    int Hi = 0;
    TCost Floor = 0;
    std::vector<TCost> Mins; // each block's smallest cost (TBestBlocks), when MinsValid
    bool MinsValid = false;
    // Made by blocks, a row with no block computed is written only once a
    // step reads it: bit n, row n's values are its blocks' entries in Mins,
    // not yet written.
    std::uint32_t Unfilled = 0;
};
