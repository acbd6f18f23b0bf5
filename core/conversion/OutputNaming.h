#pragma once
#include <optional>

#include "core/run/ConversionHost.h"
#include "core/conversion/ConversionJob.h"
#include "core/options/ConversionSettings.h"
#include "core/conversion/JobPlan.h"
#include "core/run/Playlist.h"

// The plan of a playlist entry, named as the playlist shows it.
TConversionJob PlanEntryJob(const TConversionSettings& settings, const TPlaylistEntry& entry);

// The window's naming reaction: describes the source in the status bar and
// returns the entry's plan, whose names the window shows.
TConversionJob DeriveOutputNames(const TConversionSettings& settings, const TPlaylistEntry& entry,
                                 TConversionHost& host);

// The playlist's selection reaction, shared by the window and the tests' host:
// read the source's header, plan the entry, describe the source.
TConversionJob SelectPlaylistEntry(const TConversionSettings& settings, const TPlaylistEntry& entry,
                                   TConversionHost& host);

// What the window's name boxes show once an entry is planned: each name the
// plan makes replaces the one shown (a name it does not make stays as it
// was), and while the destination follows the source, so does the folder.
void ShowPlannedNames(TOutputNames& shown, const TConversionJob& plan, bool followSourceFolder);

// Why the job's outputs cannot be written as named: two of them (or one and
// the source) are the same file, or the listing's label would hold a control
// character. Nothing when they can.
std::optional<TFailure> OutputNameProblem(const TConversionJob& job);
