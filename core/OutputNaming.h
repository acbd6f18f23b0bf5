#pragma once
#include <optional>

#include "core/ConversionHost.h"
#include "core/ConversionJob.h"
#include "core/ConversionSettings.h"
#include "core/Playlist.h"

// Writes the entry's output names into the settings and, while
// FollowSourceFolder is true, sets DestinationFolder to the source's folder.
void ApplyOutputNames(TConversionSettings& settings, const TPlaylistEntry& entry);

// The window's naming reaction: describes the source in the status bar, then
// applies the output names.
void DeriveOutputNames(TConversionSettings& settings, const TPlaylistEntry& entry, TConversionHost& host);

// The playlist's selection reaction, shared by the window and the tests' host:
// read the source's header, derive the output names, describe the source.
void SelectPlaylistEntry(TConversionSettings& settings, const TPlaylistEntry& entry, TConversionHost& host);

// The files the job writes: the binary first, then the listing, the C header
// and the preview where they are due, in the order they are put in place.
std::vector<TPlannedOutput> JobOutputs(const TConversionJob& job);

// Why the job's outputs cannot be written as named: two of them (or one and
// the source) are the same file, or the listing's label would hold a control
// character. Nothing when they can.
std::optional<TFailure> OutputNameProblem(const TConversionJob& job);

// The job of one entry: names and folder as the settings give them now, coded
// with the format, resolution and mode given.
TConversionJob MakeJob(const TConversionSettings& settings, const TPlaylistEntry& entry, int format, int resolution,
                       TCodingMode mode);
