#include "writers/PcmRun.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/SampleLoader.h"
#include "audio/WaveHeader.h"
#include "core/Paths.h"
#include "core/RunConversion.h"
#include "writers/AsmListing.h"
#include "writers/OutputFile.h"

namespace {

constexpr std::uint8_t PcmStartByte = 0x80;
constexpr std::uint8_t PcmEndMark[2] = {0x00, 0xFF};

// The gauge repaints only when its value changes, so only changes are sent.
class TProgress {
public:
    explicit TProgress(TConversionHost& host) : Host(host) {}
    void Report(std::int64_t percent) {
        if (percent == Last) return;
        Last = percent;
        Host.SetProgress(static_cast<int>(percent));
    }

private:
    TConversionHost& Host;
    std::int64_t Last = -1;
};

void PutLe16(std::vector<std::uint8_t>& out, std::size_t at, std::int16_t value) {
    const auto u = static_cast<std::uint16_t>(value);
    out[at] = static_cast<std::uint8_t>(u & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(u >> 8);
}

// Writes the bytes and puts the file in place; on any failure nothing is left
// behind and the user is told.
bool WriteOutput(TOutputFile& output, const std::vector<std::uint8_t>& bytes, const std::string& path,
                 TConversionHost& host) {
    if (output.Write(bytes.data(), bytes.size()) && output.Commit()) return true;
    output.Discard();
    host.ShowMessage(WriteFailedMessage(path));
    return false;
}

// The start byte, one unsigned byte per sample with 0x80 as silence, and the
// end mark. 0x00 is kept for the end mark alone, so a sample never takes it.
void ConvertTo8(const TConversionContext& context, TOutputFile& output, const std::string& outputPath,
                const TConversionSettings& settings, TConversionHost& host) {
    const std::size_t n = context.Samples8.size();
    std::vector<std::uint8_t> bytes(n + 3);
    bytes[0] = PcmStartByte;
    TProgress progress(host);
    for (std::size_t k = 0; k < n; ++k) {
        std::uint8_t value = static_cast<std::uint8_t>(static_cast<std::uint8_t>(context.Samples8[k]) ^ 0x80u);
        if (value == 0x00) value = 0x01;
        bytes[k + 1] = value;
        progress.Report(static_cast<std::int64_t>(k) * 100 / static_cast<std::int64_t>(n));
    }
    bytes[n + 1] = PcmEndMark[0];
    bytes[n + 2] = PcmEndMark[1];
    if (!WriteOutput(output, bytes, outputPath, host)) return;
    WriteAsmListing(outputPath, settings, host);
    progress.Report(100);
}

// The output header describes exactly the samples written: 16 bits, the
// source's channels and rate, and the data that was really read.
TWaveHeader NineBitHeader(const TWaveHeader& source, bool rawSource, std::size_t n) {
    TWaveHeader header = source;
    if (rawSource) header = MakeCanonicalWaveHeader(1, kRawSourceSampleRate, 16, 0);
    UpdateWaveHeader(header, 0, 0, 16, 0);
    const std::uint64_t dataSize = static_cast<std::uint64_t>(n) * 2;
    header.DataSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataSize, UINT32_MAX));
    header.RiffSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataSize + 36, UINT32_MAX));
    return header;
}

// A 16-bit wave whose samples keep their 9 most significant bits.
void ConvertTo9(const TConversionContext& context, const TWaveHeader& sourceHeader, bool rawSource,
                TOutputFile& output, const std::string& outputPath, TConversionHost& host) {
    const std::size_t n = context.Samples16.size();
    std::vector<std::uint8_t> bytes(44 + 2 * n);
    WaveHeaderToBytes(NineBitHeader(sourceHeader, rawSource, n), bytes.data());
    TProgress progress(host);
    for (std::size_t k = 0; k < n; ++k) {
        PutLe16(bytes, 44 + 2 * k, static_cast<std::int16_t>(context.Samples16[k] & ~0x7F));
        progress.Report(static_cast<std::int64_t>(k + 1) * 100 / static_cast<std::int64_t>(n));
    }
    WriteOutput(output, bytes, outputPath, host);
}

void ConvertPcmEntry(TConversionContext& context, TConversionSettings& settings, const TPlaylistEntry& entry,
                     TConversionHost& host) {
    const TEntrySource source = GetEntrySource(entry);
    host.SelectEntry(entry);
    const std::string outputPath = settings.DestinationFolder + settings.BinaryName;

    TWaveHeader header{};
    std::optional<TSourceFile> file = ReadWaveHeader(source.SourcePath, header, host);
    if (!file) return; // the reader has told the user
    TOutputFile output;
    if (!output.Create(outputPath)) return;
    host.ShowDescription(DescribeSource(source.SourceName, source.SourceType, header, source.SourcePath));
    host.MarkEntrySelected(entry);
    host.ProcessPendingMessages();

    const int resolution = ResolutionValue(settings.Resolution);
    if (resolution != 8 && resolution != 9) return; // the window offers no other value

    // A source that is no wave file is raw signed 8-bit data; its first bytes
    // are samples, not a width and a length.
    if (!IsWaveHeader(header)) header.FormatTag = kFormatTagRaw;
    const bool rawSource = header.FormatTag == kFormatTagRaw && !file->IsRiffWave;
    const TWaveHeader sourceHeader = header;
    if (!LoadSamples(context, *file, header, resolution, host)) return; // the loader has told the user
    file.reset();

    if (resolution == 8)
        ConvertTo8(context, output, outputPath, settings, host);
    else
        ConvertTo9(context, sourceHeader, rawSource, output, outputPath, host);
}

} // namespace

void ConvertPcmFiles(TConversionContext& context, TConversionSettings& settings, TPlaylist& playlist,
                     TConversionHost& host) {
    if (playlist.Entries.empty()) {
        host.ShowMessage("Please Drag a sound file to the \"File List\".");
        return;
    }
    settings.DestinationFolder = WithTrailingSeparator(settings.DestinationFolder);

    TPlaylistWalk walk(playlist);
    while (const TPlaylistEntry* next = walk.Next(playlist)) {
        // A copy: the window may remove the row while this entry is worked on.
        const TPlaylistEntry entry = *next;
        ConvertPcmEntry(context, settings, entry, host);
        context.ReleaseBuffers();
    }
}
