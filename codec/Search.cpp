/*
 * Picks the build of the look-ahead search that suits the processor and hands the arguments to it
 * unchanged. FindBestCode takes the build from PreferredSearchIsa, which probes the processor
 * once, while FindBestCodeOn takes the caller's choice and first passes it through Usable. Both
 * paths meet in Dispatch, which does no check of its own and so relies on one of those two having
 * run. The functions ending in 8, 9, 8On and 9On only fix the resolution type.
 */
#include "codec/Search.h"

#include "codec/SearchIsa.h"
#include "codec/SearchVariants.h"

namespace {

bool Supports(TSearchIsa isa) {
#if ZOVIRAVA_SEARCH_X86
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a new build is added.
    switch (isa) {
    case TSearchIsa::Portable:
        return true;
    case TSearchIsa::Sse41:
        return __builtin_cpu_supports("sse4.1");
    case TSearchIsa::Avx2:
        return __builtin_cpu_supports("avx2");
    }
    // Reached only by a value that is none of the enumerators; false makes Usable turn it into
    // Portable.
    return false;
#else
    // With the x86 builds compiled out, only Portable counts as supported, so Detect and Usable
    // both end at it.
    return isa == TSearchIsa::Portable;
#endif
}

// The order matters: processors with AVX2 also have SSE4.1, so asking for Sse41 first would keep
// Avx2 from ever being picked.
TSearchIsa Detect() {
    if (Supports(TSearchIsa::Avx2)) return TSearchIsa::Avx2;
    if (Supports(TSearchIsa::Sse41)) return TSearchIsa::Sse41;
    return TSearchIsa::Portable;
}

} // namespace

bool SearchIsaAvailable(TSearchIsa isa) { return Supports(isa); }

TSearchIsa PreferredSearchIsa() {
    // Decided once per process; the processor does not change under us.
    static const TSearchIsa preferred = Detect();
    // A function-local static is initialised once even when several threads make the first call
    // together, so callers need no lock.
    return preferred;
}

const char* SearchIsaName(TSearchIsa isa) {
    switch (isa) {
    case TSearchIsa::Portable:
        return "portable";
    case TSearchIsa::Sse41:
        return "sse4.1";
    case TSearchIsa::Avx2:
        return "avx2";
    }
    // Only a value outside the enumerators gets here; the caller still receives a printable
    // string, not null.
    return "?";
}

namespace {

// The preferred build is known to be supported, so the per-sample calls skip
// the processor check; only an explicit choice is checked.
TSearchIsa Usable(TSearchIsa isa) { return Supports(isa) ? isa : TSearchIsa::Portable; }

// The isa must be one this processor runs, because a vector build started on a processor without
// its instructions would fault.
template <class R>
TSearchResult Dispatch(TSearchIsa isa, const TCodecTables& tables, std::span<const typename R::TSample> samples,
                       typename R::TSample previous, std::int8_t stepIndex, std::int16_t depth, std::int32_t position) {
    switch (isa) {
#if ZOVIRAVA_SEARCH_X86
    case TSearchIsa::Avx2:
        return SearchAvx2<R>(tables, samples, previous, stepIndex, depth, position);
    case TSearchIsa::Sse41:
        return SearchSse41<R>(tables, samples, previous, stepIndex, depth, position);
#endif
    // Takes Portable and, when the x86 cases above are compiled out, whatever value arrives, so
    // each call returns a result.
    default:
        return SearchPortable<R>(tables, samples, previous, stepIndex, depth, position);
    }
}

} // namespace

// Checks support on each call, so asking for Avx2 on a processor that only has SSE4.1 runs
// Portable, not Sse41.
template <class R>
TSearchResult FindBestCodeOn(TSearchIsa isa, const TCodecTables& tables, std::span<const typename R::TSample> samples,
                             typename R::TSample previous, std::int8_t stepIndex, std::int16_t depth,
                             std::int32_t position) {
    return Dispatch<R>(Usable(isa), tables, samples, previous, stepIndex, depth, position);
}

template <class R>
TSearchResult FindBestCode(const TCodecTables& tables, std::span<const typename R::TSample> samples,
                           typename R::TSample previous, std::int8_t stepIndex, std::int16_t depth,
                           std::int32_t position) {
    return Dispatch<R>(PreferredSearchIsa(), tables, samples, previous, stepIndex, depth, position);
}

// The headers only declare these templates and the bodies are here, so other files can link only
// to the instantiations listed below. A further resolution type needs its own lines for both
// templates.
template TSearchResult FindBestCodeOn<TResolution8>(TSearchIsa, const TCodecTables&, std::span<const std::int8_t>,
                                                    std::int8_t, std::int8_t, std::int16_t, std::int32_t);
template TSearchResult FindBestCodeOn<TResolution9>(TSearchIsa, const TCodecTables&, std::span<const std::int16_t>,
                                                    std::int16_t, std::int8_t, std::int16_t, std::int32_t);
template TSearchResult FindBestCode<TResolution8>(const TCodecTables&, std::span<const std::int8_t>, std::int8_t,
                                                  std::int8_t, std::int16_t, std::int32_t);
template TSearchResult FindBestCode<TResolution9>(const TCodecTables&, std::span<const std::int16_t>, std::int16_t,
                                                  std::int8_t, std::int16_t, std::int32_t);

TSearchResult FindBestCode8On(TSearchIsa isa, const TCodecTables& tables, std::span<const std::int8_t> samples,
                              std::int8_t previous, std::int8_t stepIndex, std::int16_t depth, std::int32_t position) {
    return FindBestCodeOn<TResolution8>(isa, tables, samples, previous, stepIndex, depth, position);
}

TSearchResult FindBestCode9On(TSearchIsa isa, const TCodecTables& tables, std::span<const std::int16_t> samples,
                              std::int16_t previous, std::int8_t stepIndex, std::int16_t depth, std::int32_t position) {
    return FindBestCodeOn<TResolution9>(isa, tables, samples, previous, stepIndex, depth, position);
}

TSearchResult FindBestCode8(const TCodecTables& tables, std::span<const std::int8_t> samples, std::int8_t previous,
                            std::int8_t stepIndex, std::int16_t depth, std::int32_t position) {
    return FindBestCode<TResolution8>(tables, samples, previous, stepIndex, depth, position);
}

TSearchResult FindBestCode9(const TCodecTables& tables, std::span<const std::int16_t> samples, std::int16_t previous,
                            std::int8_t stepIndex, std::int16_t depth, std::int32_t position) {
    return FindBestCode<TResolution9>(tables, samples, previous, stepIndex, depth, position);
}
