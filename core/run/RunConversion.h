#pragma once
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/run/ConversionHost.h"
#include "core/conversion/ConversionJob.h"
#include "core/options/ConversionSettings.h"
#include "core/conversion/ConvertFile.h"
#include "core/run/OutputClashes.h"
#include "core/run/Playlist.h"

// The walk over the checked entries that existed when the run began, from the
// top, in the order they had then. Entries removed while the window works are
// passed over; the run goes on with the rows that remain.
class TPlaylistWalk {
public:
    explicit TPlaylistWalk(const TPlaylist& playlist);
    // The next checked entry still in the list, or nullptr at the end.
    const TPlaylistEntry* Next(const TPlaylist& playlist);

private:
    std::vector<std::uint64_t> Order; // ids at the start, top to bottom
    std::size_t Position = 0;         // next place in Order to look at
};

// An entry ready to be converted: its job, its opened source and its created
// binary output. Converting it (ConvertOpenedSource) touches neither the
// settings, the playlist nor the host, so it may run on another thread.
struct TPreparedEntry {
    TPlaylistEntry Entry;
    TConversionJob Job;
    TOpenedSource Source;
    std::unique_ptr<TOutputFile> Binary;
};

// What "Start" does, one entry at a time: Next() selects and describes the
// next entry through the host and prepares it; the caller converts it and
// hands the result to Finish(), which shows its messages. The settings and
// the playlist are the window's own: the host may change them whenever it is
// called, and the run reads them afresh where it must; it never writes the
// settings. The format, the ADPCM resolution and the mode are taken once,
// when the run begins; the names follow the settings as they are.
class TConversionRun {
public:
    TConversionRun(const TConversionSettings& settings, TPlaylist& playlist, TConversionHost& host);
    // The next entry to convert, or nothing when the run is over.
    std::optional<TPreparedEntry> Next();
    // Shows what converting the entry did; false when the run ends here.
    bool Finish(const TConversionResult& result);
    // Ends the run: Next() gives nothing from now on.
    void Stop() { Ended = true; }

private:
    bool Begin();
    std::optional<TPreparedEntry> Prepare(const TPlaylistEntry& entry);
    TConversionJob PlanEntry(const TPlaylistEntry& entry) const;

    const TConversionSettings& Settings;
    TPlaylist& Playlist;
    TConversionHost& Host;
    std::optional<TPlaylistWalk> Walk;
    std::optional<TRunSources> Sources; // the checked entries' sources when the run began
    std::map<std::uint64_t, TFailure> RefusedHeaders; // entries whose C header would define another's names
    bool Started = false;
    bool Ended = false;
    TOutputFormat Format = TOutputFormat::Adpcm;
    TResolution Resolution = TResolution::Bits8; // the ADPCM run's; the PCM run reads it per entry
    TCodingMode Mode = TCodingMode::Normal;      // the ADPCM run's
};

// A whole run on the calling thread.
void RunConversion(const TConversionSettings& settings, TPlaylist& playlist, TConversionHost& host);
