/*
 * Reads a source's rate, channels and sample count from its header, then works out from them how
 * long it plays and how many bytes a run would write. ReadEntryFigures fills the figures;
 * EstimateBinarySize passes them through PreparedSamples, which applies the rate change and
 * mix-down, and gives the result to StreamBytes. Figures that could not be read keep Readable
 * false, and the later steps then give an empty duration or no estimate. Samples counts all
 * channels together, so a duration has to divide by the channel count.
 */
#include "core/run/EntryFigures.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "audio/SoundFileReader.h"
#include "audio/SourceReader.h"
#include "audio/WaveHeader.h"
#include "base/Paths.h"
#include "codec/CodecTables.h"
#include "codec/Encoder.h"
#include "core/run/Playlist.h"

namespace {

// The longest end marker the tables allow, over every final step index.
int LongestEndMarker(const TCodecTables& tables) {
    int longest = 0;
    // The bound is inclusive because kMaxStepIndex is itself a row of the tables.
    for (int row = 0; row <= kMaxStepIndex; ++row)
        longest = std::max(longest, EndMarkerLength(tables, static_cast<std::int8_t>(row)));
    return longest;
}

} // namespace

TEntryFigures ReadEntryFigures(const std::string& path) {
    TEntryFigures figures;
    // Files only the preparation reads (FLAC, MP3, ...) are no raw data: their
    // figures come from the sound-file library's reading of their header
    // (none in a build without it). Their width is not the coder's: Bits 0.
    if (!IsAcceptedSoundFile(FileNamePart(path))) {
        const TSoundFileDescription sound = DescribeSoundFile(path);
        // Without channels or a rate no duration can be worked out, so such a file stays
        // unreadable.
        if (!sound || sound.Channels == 0 || sound.SampleRate == 0) return figures;
        figures.Readable = true;
        figures.SampleRate = sound.SampleRate;
        figures.Channels = sound.Channels;
        figures.Samples = sound.Frames * sound.Channels;
        const char* layoutName = sound.Channels == 1 ? "mono" : sound.Channels == 2 ? "stereo" : "multi";
        figures.FormatText = sound.Format + " " + layoutName + " " + std::to_string(sound.SampleRate) + " Hz";
        return figures;
    }
    std::unique_ptr<TFileSource> file = OpenSourceFile(path);
    if (!file) return figures;
    TWaveHeader header{};
    const TSourceLayout layout = ReadWaveHeader(*file, header);
    figures.Readable = true;
    figures.Raw = !IsWaveHeader(header) && !layout.IsRiffWave;
    char text[64];
    if (figures.Raw) {
        // Every byte, from the first, is a sample.
        figures.Samples = layout.FileSize;
        figures.SampleRate = kRawSourceSampleRate;
        figures.Channels = 1;
        figures.Bits = 8;
        std::snprintf(text, sizeof text, "raw 8-bit");
    } else {
        figures.SampleRate = header.SampleRate;
        figures.Channels = header.Channels;
        figures.Bits = header.BitsPerSample;
        // A header may claim more data than the file holds, so the smaller figure counts: DataSize
        // 1000 in a 544-byte file with its data at 44 gives 500 bytes, or 250 samples at 16 bits.
        // The comparison before the subtraction keeps an offset past the end from wrapping round
        // to a huge count.
        const std::uint64_t present = layout.FileSize > layout.DataOffset ? layout.FileSize - layout.DataOffset : 0;
        // The width below is rounded up to whole bytes, so 12 bits take 2. A width of 0 would
        // divide by zero; it leaves Samples at 0 instead.
        const std::uint64_t bytes = std::min<std::uint64_t>(header.DataSize, present);
        // Also for widths only the preparation reads, so that their duration shows.
        if (header.BitsPerSample > 0) figures.Samples = bytes / ((header.BitsPerSample + 7u) / 8u);
        const char* layoutName = header.Channels == 1 ? "mono" : header.Channels == 2 ? "stereo" : "multi";
        std::snprintf(text, sizeof text, "%u-bit %s %u Hz", header.BitsPerSample, layoutName, header.SampleRate);
    }
    figures.FormatText = text;
    return figures;
}

std::uint64_t StreamBytes(std::uint64_t samples, TOutputFormat format, int resolution) {
    // The PCM sizes are exact: 100 samples give 244 bytes at resolution 9 and 103 otherwise.
    if (format == TOutputFormat::Pcm) return resolution == 9 ? 44 + 2 * samples : samples + 3;
    if (samples == 0) return 0;
    // The longest markers are worked out at the first ADPCM call and kept for later ones.
    static const int marker8 = LongestEndMarker(kCodecTables8);
    static const int marker9 = LongestEndMarker(kCodecTables9);
    const std::uint64_t lead = resolution == 9 ? 2 : 1;
    // The first sample is held in the lead bytes, and each later one takes a nibble, as does each
    // unit of the end marker. An odd count is rounded up to a full byte: 10 samples and a marker
    // of 3 give 12 nibbles, so 6 bytes after the lead.
    const std::uint64_t nibbles = samples - 1 + static_cast<std::uint64_t>(resolution == 9 ? marker9 : marker8);
    return lead + (nibbles + 1) / 2;
}

std::uint64_t PreparedSamples(const TEntryFigures& figures, const TPrepareOptions& prepare) {
    if (!prepare.Enabled || figures.Channels == 0 || figures.SampleRate == 0) return figures.Samples;
    // Resampling works on frames, so that channels stay together, and rounds up: 2000 stereo
    // samples at 44100 Hz are 1000 frames, which become 182 at 8000 Hz, hence 182 samples in mono
    // or 364 in stereo.
    std::uint64_t frames = figures.Samples / figures.Channels;
    if (prepare.RateHz != 0 && prepare.RateHz != figures.SampleRate)
        frames = (frames * prepare.RateHz + figures.SampleRate - 1) / figures.SampleRate;
    return frames * (prepare.Mono ? 1 : figures.Channels);
}

std::optional<TSizeEstimate> EstimateBinarySize(const TEntryFigures& figures, const TConversionSettings& settings) {
    const int resolution = BitsOf(settings.Resolution);
    // Widths other than 8 and 16 bits need the preparation, and so do library-read files, whose
    // Bits is 0.
    const bool loadable = figures.Raw || figures.Bits == 8 || figures.Bits == 16 || settings.Preparation.Enabled;
    if (!figures.Readable || figures.Samples == 0 || !loadable) return std::nullopt;
    TSizeEstimate estimate;
    estimate.Bytes = StreamBytes(PreparedSamples(figures, settings.Preparation), settings.Format, resolution);
    // Trimming removes an amount that the header cannot tell, so even a PCM size is then a bound.
    estimate.AtMost = settings.Format == TOutputFormat::Adpcm ||
                      (settings.Preparation.Enabled && settings.Preparation.TrimDbfs.has_value());
    return estimate;
}

std::string FormatDuration(const TEntryFigures& figures) {
    if (!figures.Readable || figures.SampleRate == 0 || figures.Channels == 0) return std::string();
    // From a minute on, the seconds are padded to two digits before the point: 65.25 seconds show
    // as 1:05.25.
    const double seconds = static_cast<double>(figures.Samples / figures.Channels) / figures.SampleRate;
    char text[32];
    if (seconds < 60)
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    else
        std::snprintf(text, sizeof text, "%d:%05.2f", static_cast<int>(seconds / 60),
                      seconds - 60 * static_cast<int>(seconds / 60));
    return text;
}
