#pragma once
#include <cstdint>
#include <span>

#include "codec/Search.h"

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define ZOVIRAVA_SEARCH_X86 1
#else
#define ZOVIRAVA_SEARCH_X86 0
#endif

// One search call's arguments, as every build of the search receives them.
template <class R>
struct TSearchCall {
    const TCodecTables& Tables;
    std::span<const typename R::TSample> Samples;
    typename R::TSample Previous;
    std::int8_t StepIndex;
    std::int16_t Depth;
    std::int32_t Position;
};

// The builds of the search, each in its own file compiled for its instruction
// set and instantiated for both resolutions. The Sse41 and Avx2 builds exist on
// x86 with GCC or Clang only; elsewhere the dispatch never asks for them.
template <class R>
TSearchResult SearchPortable(const TSearchCall<R>& call);
#if ZOVIRAVA_SEARCH_X86
template <class R>
TSearchResult SearchSse41(const TSearchCall<R>& call);
template <class R>
TSearchResult SearchAvx2(const TSearchCall<R>& call);
#endif
