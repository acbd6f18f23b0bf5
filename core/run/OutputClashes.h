#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/conversion/ConversionJob.h"

// What a run's jobs would do to one another's files, found before anything
// is written; the window's run and the command line check the same way.

// The run's sources, by the file each one is (links followed), so that an
// output can be looked up among them.
class TRunSources {
public:
    explicit TRunSources(const std::vector<std::string>& sourcePaths);
    // A job whose output would replace a source of the run is refused whole,
    // naming its source and the source it would replace: converting it would
    // destroy a file the run still has to read, or has read and now loses.
    std::optional<TFailure> OverwriteProblem(const TConversionJob& job) const;

private:
    std::vector<std::pair<std::string, std::string>> Keys; // (file key, path as given), sorted by key
};

// A program may include the C headers of one run together: a job whose
// header would define a name (identifier, guard or length macro) that an
// earlier job's header of another name defines is refused, naming both.
// One failure per refused job, by its index.
std::vector<std::pair<std::size_t, TFailure>> CArrayNameProblems(const std::vector<TConversionJob>& jobs);

// Two jobs that write an output of the same name: the later one's replaces
// the earlier one's.
struct TSharedOutputs {
    std::size_t Earlier;
    std::size_t Later;
    std::string Output; // the first output they share, as the later job names it
};

// Each pair of jobs once, in the order of the later job.
std::vector<TSharedOutputs> FindSharedOutputs(const std::vector<TConversionJob>& jobs);
