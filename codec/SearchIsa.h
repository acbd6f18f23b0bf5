#pragma once
#include <cstdint>
#include <span>

#include "codec/Search.h"

// The search exists in several builds of the same exact algorithm: a portable
// one and vectorised ones for x86 processors that have the instructions.
// FindBestCode8/9 take the best one this processor runs; these entry points let
// tests and the benchmark pick one.
enum class TSearchIsa { Portable, Sse41, Avx2 };

bool SearchIsaAvailable(TSearchIsa isa);
TSearchIsa PreferredSearchIsa();
const char* SearchIsaName(TSearchIsa isa);

// An unavailable isa falls back to the portable build.
template <class R>
TSearchResult FindBestCodeOn(TSearchIsa isa, const TCodecTables& tables, std::span<const typename R::TSample> samples,
                             typename R::TSample previous, std::int8_t stepIndex, std::int16_t depth,
                             std::int32_t position);
TSearchResult FindBestCode8On(TSearchIsa isa, const TCodecTables& tables, std::span<const std::int8_t> samples,
                              std::int8_t previous, std::int8_t stepIndex, std::int16_t depth, std::int32_t position);
TSearchResult FindBestCode9On(TSearchIsa isa, const TCodecTables& tables, std::span<const std::int16_t> samples,
                              std::int16_t previous, std::int8_t stepIndex, std::int16_t depth, std::int32_t position);
