#pragma once
#include <vector>

#include "core/sets/SoundSet.h"

// Options that exclude each other in a set, as convert refuses them: a
// preview of PCM, a C header without the listing it is written beside
// (no-listing, or 9-bit PCM, which writes none). An output a sound asks for
// itself that the options it ends with rule out is a mistake of the set, at
// its key; one it takes from [defaults] does not apply to it and is left out
// without a word.
std::vector<TSetProblem> ExcludedOptionProblems(const TSoundSet& set, const TSetSound& sound);
