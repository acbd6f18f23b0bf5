#include "cli/InfoCommand.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "audio/FormatTags.h"
#include "audio/SoundFileReader.h"
#include "audio/WaveHeader.h"
#include "base/Paths.h"
#include "cli/TerminalText.h"
#include "core/messages/Messages.h"
#include "core/conversion/SourceSamples.h"

namespace {

// What LoadSamples delivers at this resolution, or why it delivers nothing.
std::string SampleCountText(TSourceReader& source, const std::string& path, int resolution) {
    const TSourceSampleStream samples(source, path, resolution);
    if (!samples.Failure()) return std::to_string(samples.Count());
    return "none, the file cannot be converted (" + samples.Failure()->Text + ")";
}

// Prints one file's block; false when the file could not be read.
bool DescribeFile(const std::string& path) {
    std::unique_ptr<TFileSource> file = OpenSourceFile(path);
    if (!file) {
        PrintLine(stderr, CantFindMessage(path));
        return false;
    }
    // The file is read once: a pipe's bytes are gone after the first reading.
    TWaveHeader header{};
    ReadWaveHeader(*file, header);
    const TEntrySource source = GetEntrySource(FileNamePart(path), path);
    const TSourceDescription description =
        DescribeSource(source.SourceName, source.SourceType, header, source.SourcePath);

    std::ostringstream out;
    out << path << '\n'
        << "  FormatText:      " << description.FormatText << '\n'
        << "  DetailText:      " << description.DetailText << '\n';
    if (file->CutShort())
        out << "  read:            the first " << file->Size()
            << " bytes of a longer stream, more than any source of a stream for the chip can hold\n";
    if (IsWaveHeader(header)) {
        out << "  format tag:      " << header.FormatTag << " (" << FormatTagName(header.FormatTag) << ")\n"
            << "  channels:        " << header.Channels << '\n'
            << "  sample rate:     " << header.SampleRate << " Hz\n"
            << "  bits per sample: " << header.BitsPerSample << '\n'
            << "  data size:       " << header.DataSize << " bytes\n";
    } else {
        out << "  format tag:      none, not a wave file: every byte is a signed 8-bit sample\n";
    }
    const std::string at8 = SampleCountText(*file, path, 8);
    out << "  samples at 8:    " << at8 << '\n'
        << "  samples at 9:    " << SampleCountText(*file, path, 9) << '\n';
    // What the sound-file library reads but the wave reader does not take as
    // PCM (FLAC, Ogg, MP3, float or 24-bit waves...): what it is, and what
    // converting it takes.
    if (!IsWaveHeader(header) || at8.rfind("none", 0) == 0) {
        const TSoundFileDescription other = DescribeSoundFile(*file, path);
        for (const std::string& line : other.Lines) {
            const std::size_t colon = line.find(": ");
            std::string key = line.substr(0, colon + 1);
            key.resize(17, ' ');
            out << "  " << key << line.substr(colon + 2) << '\n';
        }
        if (!other.Lines.empty()) out << "  converting:      needs --prepare (read through the sound-file library)\n";
    }
    PrintBlock(stdout, out.str());
    std::fflush(stdout);
    return true;
}

} // namespace

void AddInfoCommand(CLI::App& app, TInfoOptions& options) {
    CLI::App* info = app.add_subcommand("info", "Describe sources as the status bar does, with their header fields");
    info->add_option("FILE", options.Files, "Source files")->required();
}

int RunInfoCommand(const TInfoOptions& options) {
    bool allRead = true;
    for (const std::string& path : options.Files) allRead = DescribeFile(path) && allRead;
    return allRead ? 0 : 1;
}
