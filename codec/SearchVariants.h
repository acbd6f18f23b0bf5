#pragma once
#include <cstdint>
#include <span>

#include "codec/Search.h"

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define ZOVIRAVA_SEARCH_X86 1
#else
#define ZOVIRAVA_SEARCH_X86 0
#endif

// The builds of the search, each in its own file compiled for its instruction
// set and instantiated for both resolutions. The Sse41 and Avx2 builds exist on
// x86 with GCC or Clang only; elsewhere the dispatch never asks for them.
// The arguments are FindBestCode's, passed singly: a struct would go through
// memory on every call, and a "Fast Mode" search is short enough to notice.
template <class R>
TSearchResult SearchPortable(const TCodecTables& tables, std::span<const typename R::TSample> samples,
                             typename R::TSample previous, std::int8_t stepIndex, std::int16_t depth,
                             std::int32_t position);
#if ZOVIRAVA_SEARCH_X86
template <class R>
TSearchResult SearchSse41(const TCodecTables& tables, std::span<const typename R::TSample> samples,
                          typename R::TSample previous, std::int8_t stepIndex, std::int16_t depth,
                          std::int32_t position);
template <class R>
TSearchResult SearchAvx2(const TCodecTables& tables, std::span<const typename R::TSample> samples,
                         typename R::TSample previous, std::int8_t stepIndex, std::int16_t depth,
                         std::int32_t position);
#endif
