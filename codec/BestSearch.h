#pragma once
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "codec/BestPaged.h"
#include "codec/CodecTables.h"
#include "codec/Encoder.h"
#include "codec/SearchIsa.h"

// The exact search of "Best Mode": among all code sequences the decoder
// accepts, one whose decoded samples have the smallest total squared error
// against the samples. A Viterbi pass over every decoder state (value and
// StepIndex) per sample.
//
// Start: the first value is fixed as the encoder writes it (8-bit: samples[0];
// 9-bit: FirstSample9(samples[0]) * 256), StepIndex 0. Codes are SearchCodes
// 0..15 for samples 1..N-1. 8-bit values wrap like the decoder's; at 9 bits no
// code leaves -32768..32767.
//
// Ties, defined on the exact costs so that every build and every cost width
// gives the same bytes:
//  - the path ends in the cheapest final state; among equal costs the one with
//    the smallest value, then the smallest StepIndex;
//  - walking back, each state's predecessor is its cheapest one; among equal
//    costs the one reached with the smallest code, then from the smallest
//    previous StepIndex.
//
// The pass keeps costs in narrow saturating integers first; saturation only
// ever lowers a cost, so the pass yields a lower bound of the optimum. The
// chosen path's true error is recomputed in 64 bits; when it equals the bound
// the path is the optimum (and the one the ties above pick), otherwise the
// pass is repeated with wider costs.
struct TBestCodes {
    std::vector<std::uint8_t> Codes; // one SearchCode per sample 1..N-1
    bool Cancelled = false;
};

// progress: 0..100 of the whole search, only when it changes. cancel (may be
// null) is polled every few milliseconds.
TBestCodes FindOptimalCodes8(const TCodecTables& tables, std::span<const std::int8_t> samples,
                             const TProgressFn& progress, const std::atomic<bool>* cancel);
TBestCodes FindOptimalCodes9(const TCodecTables& tables, std::span<const std::int16_t> samples,
                             const TProgressFn& progress, const std::atomic<bool>* cancel);

// The same with a chosen build; an unavailable one falls back to the portable.
TBestCodes FindOptimalCodes8On(TSearchIsa isa, const TCodecTables& tables, std::span<const std::int8_t> samples,
                               const TProgressFn& progress, const std::atomic<bool>* cancel);
TBestCodes FindOptimalCodes9On(TSearchIsa isa, const TCodecTables& tables, std::span<const std::int16_t> samples,
                               const TProgressFn& progress, const std::atomic<bool>* cancel);

// The same over a source too long to hold, kept in pages (some of them in a
// temporary file): the codes go to pages of the samples' shape. The search
// holds a bounded state whatever the length. False when cancelled. threads:
// how many share each sample's states (with TBestOptions::SplitFrom set, a
// long source is split in time instead; the codes are the same for any
// number).
bool FindOptimalCodes8Paged(const TCodecTables& tables, const TBestPaged<std::int8_t>& samples,
                            TBestPaged<std::uint8_t>& codes, const TProgressFn& progress,
                            const std::atomic<bool>* cancel, unsigned threads = 1);
bool FindOptimalCodes9Paged(const TCodecTables& tables, const TBestPaged<std::int16_t>& samples,
                            TBestPaged<std::uint8_t>& codes, const TProgressFn& progress,
                            const std::atomic<bool>* cancel, unsigned threads = 1);

// Total squared error of the decoded codes against the samples, in the units
// of the samples (the first sample counts as coded). Used to compare modes.
std::uint64_t SquaredError8(const TCodecTables& tables, std::span<const std::int8_t> samples,
                            std::span<const std::uint8_t> codes);
std::uint64_t SquaredError9(const TCodecTables& tables, std::span<const std::int16_t> samples,
                            std::span<const std::uint8_t> codes);
