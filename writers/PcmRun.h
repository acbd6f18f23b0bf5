#pragma once
#include "core/ConversionContext.h"
#include "core/ConversionHost.h"
#include "core/ConversionSettings.h"
#include "core/Playlist.h"

// The "PCM File" run: plain 8-bit PCM with its listing, or at resolution 9 a
// 16-bit wave with 9 significant bits. Skips (does not stop at) a source that
// cannot be opened or an output that cannot be created.
void ConvertPcmFiles(TConversionContext& context, TConversionSettings& settings,
                     TPlaylist& playlist, TConversionHost& host);
