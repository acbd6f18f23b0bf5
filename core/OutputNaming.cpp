#include "core/OutputNaming.h"

#include "audio/WaveHeader.h"
#include "core/Paths.h"

namespace {

// Reads the source's header only to describe it; the file is closed at once.
// A source that cannot be opened leaves the header zero, which describes it as
// a non-wave file.
TWaveHeader PeekHeader(const std::string& path, TConversionHost& host) {
    TWaveHeader header{};
    ReadWaveHeader(path, header, host);
    return header;
}

} // namespace

void DeriveOutputNames(TConversionSettings& settings, const TPlaylistEntry& entry,
                       TConversionHost& host) {
    const TEntrySource source = GetEntrySource(entry);
    const TWaveHeader header = PeekHeader(source.SourcePath, host);
    host.ShowDescription(DescribeSource(source.SourceName, source.SourceType, header, source.SourcePath));

    if (settings.FollowSourceFolder) settings.DestinationFolder = FolderPart(source.SourcePath);

    // Cut by length, not at the last dot: "a.b.wav" gives "a.b".
    const std::string& name = source.SourceName;
    const std::string base = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
    const std::string modeLetter = settings.Mode != kModeFast ? "N" : "F";

    if (settings.OutputFormat == kFormatPcm) {
        const std::string stem = base + "_" + settings.Resolution + "P.";
        settings.BinaryName = stem + "pcm";
        settings.ListingName = stem + "asm";
    } else if (settings.OutputFormat == kFormatAdpcm) {
        const std::string stem = base + "_" + settings.Resolution + modeLetter + ".";
        settings.BinaryName = stem + "adp";
        // The preview keeps the source's own three letters, case and all.
        if (settings.PreviewEnabled) settings.PreviewName = stem + source.SourceType;
        if (settings.ListingEnabled) settings.ListingName = stem + "asm";
    }
}

void SelectPlaylistEntry(TConversionSettings& settings, const TPlaylistEntry& entry,
                         TConversionHost& host) {
    const TEntrySource source = GetEntrySource(entry);
    const TWaveHeader header = PeekHeader(source.SourcePath, host);
    DeriveOutputNames(settings, entry, host);
    host.ShowDescription(DescribeSource(source.SourceName, source.SourceType, header, source.SourcePath));
}
