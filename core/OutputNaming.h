#pragma once
#include "core/ConversionHost.h"
#include "core/ConversionSettings.h"
#include "core/Playlist.h"

// Derives the entry's output names into the settings, refreshes the status-bar
// description (rereading the source header) and, while FollowSourceFolder is
// true, sets DestinationFolder to the source's folder.
void DeriveOutputNames(TConversionSettings& settings, const TPlaylistEntry& entry,
                       TConversionHost& host);

// The playlist's selection reaction for an entry, shared by the window and the
// console host: read the source header (closing it at once), derive the output
// names, describe the source.
void SelectPlaylistEntry(TConversionSettings& settings, const TPlaylistEntry& entry,
                         TConversionHost& host);
