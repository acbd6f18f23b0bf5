#include "core/RunConversion.h"

#include "audio/WaveHeader.h"
#include "core/AdpcmStream.h"
#include "core/Paths.h"
#include "writers/OutputFile.h"
#include "writers/PcmRun.h"

TPlaylistWalk::TPlaylistWalk(const TPlaylist& playlist)
    : LastId(playlist.NextId > 0 ? playlist.NextId - 1 : 0) {}

const TPlaylistEntry* TPlaylistWalk::Next(const TPlaylist& playlist) {
    // Rows keep the order in which they were added, so Ids grow down the list:
    // the next row is the first one after the current Id, wherever it now sits.
    for (const TPlaylistEntry& entry : playlist.Entries) {
        if (entry.Id <= CurrentId) continue;
        if (entry.Id > LastId) return nullptr; // added during the run
        if (!entry.Checked) continue;
        CurrentId = entry.Id;
        return &entry;
    }
    return nullptr;
}

void RunConversion(TConversionContext& context, TConversionSettings& settings,
                   TPlaylist& playlist, TConversionHost& host) {
    if (settings.OutputFormat == kFormatPcm)
        ConvertPcmFiles(context, settings, playlist, host);
    else if (settings.OutputFormat == kFormatAdpcm)
        ConvertAdpcmFiles(context, settings, playlist, host, ResolutionValue(settings.Resolution));
}

void ConvertAdpcmFiles(TConversionContext& context, TConversionSettings& settings,
                       TPlaylist& playlist, TConversionHost& host, int resolution) {
    if (playlist.Entries.empty()) {
        host.ShowMessage("Please Drag a sound file to the \"File List\".");
        return;
    }
    // The resolution text only ever holds "8" or "9"; anything else would leave
    // the tables of an earlier run in place, so convert nothing.
    if (resolution != 8 && resolution != 9) return;
    LoadCodecTables(context.Tables, resolution);
    settings.DestinationFolder = WithTrailingSeparator(settings.DestinationFolder);
    const int depth = LookAheadDepthOf(settings.Mode);

    TPlaylistWalk walk(playlist);
    while (const TPlaylistEntry* next = walk.Next(playlist)) {
        // A copy: the host may change the list while we work on this entry.
        const TPlaylistEntry entry = *next;
        const TEntrySource source = GetEntrySource(entry);
        host.SelectEntry(entry);
        const std::string binaryPath = settings.DestinationFolder + settings.BinaryName;

        TWaveHeader header{};
        std::optional<TSourceFile> file = ReadWaveHeader(source.SourcePath, header, host);
        if (!file) {
            host.ShowMessage("Can't find file \"" + source.SourcePath + "\".");
            return;
        }
        host.ShowDescription(DescribeSource(source.SourceName, source.SourceType, header, source.SourcePath));
        host.MarkEntrySelected(entry);
        host.ProcessPendingMessages();

        TOutputFile stream;
        if (!stream.Create(binaryPath)) {
            file.reset();
            host.ShowMessage(CantCreateMessage(binaryPath));
            return;
        }
        if (!IsWaveHeader(header)) header.FormatTag = kFormatTagRaw;
        EncodeAdpcmStream(context, settings, host, *file, header, stream, resolution, depth);
        context.ReleaseBuffers();
    }
}
