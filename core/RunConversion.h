#pragma once
#include "core/ConversionContext.h"
#include "core/ConversionHost.h"
#include "core/ConversionSettings.h"
#include "core/Playlist.h"

// What "Start" does: OutputFormat 0 runs the PCM run, 1 the ADPCM run with the
// resolution's integer value, anything else nothing. The settings and the
// playlist are the window's own: the host may change them whenever it is
// called, and the run reads them afresh where it must.
void RunConversion(TConversionContext& context, TConversionSettings& settings,
                   TPlaylist& playlist, TConversionHost& host);

void ConvertAdpcmFiles(TConversionContext& context, TConversionSettings& settings,
                       TPlaylist& playlist, TConversionHost& host, int resolution);

// The walk over the checked entries that existed when the run began, from the
// top, by position. Entries removed while the window works are passed over;
// the run goes on with the rows that remain.
class TPlaylistWalk {
public:
    explicit TPlaylistWalk(const TPlaylist& playlist);
    // The next checked entry still in the list, or nullptr at the end.
    const TPlaylistEntry* Next(const TPlaylist& playlist);

private:
    std::uint64_t LastId = 0;     // ids at or below were present at the start
    std::uint64_t CurrentId = 0;  // entry taken up last
    int CurrentPosition = -1;
};
