/*
 * Collects the search implementations that can run on this machine, so that tests can loop over
 * them. The default entry points come first, then the portable build, then the SSE4.1 and AVX2
 * builds if available.
 */
#include "SearchPaths.h"

#include "codec/SearchIsa.h"

namespace {

// The instruction set is a template argument so that each instance has the plain signature
// TSearchFunctions stores.
template <TSearchIsa Isa>
TSearchResult Find8(const TCodecTables& tables, std::span<const std::int8_t> samples, std::int8_t previous,
                    std::int8_t step, std::int16_t depth, std::int32_t position) {
    return FindBestCode8On(Isa, tables, samples, previous, step, depth, position);
}

template <TSearchIsa Isa>
TSearchResult Find9(const TCodecTables& tables, std::span<const std::int16_t> samples, std::int16_t previous,
                    std::int8_t step, std::int16_t depth, std::int32_t position) {
    return FindBestCode9On(Isa, tables, samples, previous, step, depth, position);
}

} // namespace

std::vector<TSearchFunctions> SearchFunctionsUnderTest() {
    std::vector<TSearchFunctions> functions = {
        {"default", &FindBestCode8, &FindBestCode9},
        {"portable", &Find8<TSearchIsa::Portable>, &Find9<TSearchIsa::Portable>},
    };
    // Checked at run time, because calling a build the processor doesn't support would crash the
    // test.
    if (SearchIsaAvailable(TSearchIsa::Sse41))
        functions.push_back({"sse4.1", &Find8<TSearchIsa::Sse41>, &Find9<TSearchIsa::Sse41>});
    if (SearchIsaAvailable(TSearchIsa::Avx2))
        functions.push_back({"avx2", &Find8<TSearchIsa::Avx2>, &Find9<TSearchIsa::Avx2>});
    return functions;
}
