#pragma once
// `zovirava-best-bench --converge=SAMPLES`: how soon the cost
// rows of a search started from a guess, somewhere inside a signal, agree with
// those of the search from the true start (up to a constant), for every
// benchmark signal at both resolutions. The feasibility figure for splitting
// one file in time.
#include <cstddef>

int RunConverge(std::size_t horizon);
