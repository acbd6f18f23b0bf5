#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/conversion/ConversionJob.h"
#include "core/options/ConversionSettings.h"
#include "core/run/OutputClashes.h"
#include "core/run/Playlist.h"

// The jobs a run with these settings would do, one per checked entry, top to
// bottom, with the entry each belongs to: what the window's run checks before
// it writes anything, and what it asks the user about before it starts.
struct TRunJobs {
    std::vector<std::uint64_t> EntryIds;
    std::vector<std::string> Sources;
    std::vector<TConversionJob> Jobs;
};
TRunJobs CheckedEntryJobs(const TConversionSettings& settings, const TPlaylist& playlist);

// The pairs of checked entries that would write outputs of the same name, as
// one line each: "a.flac" and "a.mp3" ("a_8N.adp", ...).
std::vector<std::string> SharedOutputLines(const TRunJobs& run);
