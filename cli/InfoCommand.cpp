#include "cli/InfoCommand.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "audio/WaveHeader.h"
#include "cli/ConsoleHost.h"
#include "cli/WorkSamples.h"
#include "core/Paths.h"
#include "core/Playlist.h"

namespace {

const char* FormatTagName(std::uint16_t tag) {
    switch (tag) {
    case 1: return "PCM";
    case 2: return "Microsoft ADPCM";
    case 3: return "IEEE float";
    case 6: return "A-law";
    case 7: return "mu-law";
    case 0x11: return "IMA ADPCM";
    case kFormatTagExtensible: return "extensible";
    default: return "unknown";
    }
}

// What LoadSamples delivers at this resolution, or why it delivers nothing.
std::string SampleCountText(const std::string& path, int resolution) {
    TConversionSettings settings;
    TConsoleHost host(settings);
    TWorkSamples samples;
    if (LoadWorkSamples(path, resolution, samples, host))
        return std::to_string(samples.Values.size());
    std::string why;
    for (const std::string& message : host.Messages) why += (why.empty() ? "" : " ") + message;
    return "none, the file cannot be converted (" + why + ")";
}

// Prints one file's block; false when the file could not be read.
bool DescribeFile(const std::string& path) {
    TConversionSettings settings;
    TConsoleHost host(settings);
    TWaveHeader header{};
    if (!ReadWaveHeader(path, header, host)) {
        for (const std::string& line : FailureLines(host.Messages, path))
            std::cerr << line << '\n';
        return false;
    }
    TPlaylistEntry entry;
    entry.SourceName = FileNamePart(path);
    entry.SourcePath = path;
    const TEntrySource source = GetEntrySource(entry);
    const TSourceDescription description =
        DescribeSource(source.SourceName, source.SourceType, header, source.SourcePath);

    std::ostringstream out;
    out << path << '\n'
        << "  FormatText:      " << description.FormatText << '\n'
        << "  DetailText:      " << description.DetailText << '\n';
    if (IsWaveHeader(header)) {
        out << "  format tag:      " << header.FormatTag << " (" << FormatTagName(header.FormatTag)
            << ")\n"
            << "  channels:        " << header.Channels << '\n'
            << "  sample rate:     " << header.SampleRate << " Hz\n"
            << "  bits per sample: " << header.BitsPerSample << '\n'
            << "  data size:       " << header.DataSize << " bytes\n";
    } else {
        out << "  format tag:      none, not a wave file: every byte is a signed 8-bit sample\n";
    }
    out << "  samples at 8:    " << SampleCountText(path, 8) << '\n'
        << "  samples at 9:    " << SampleCountText(path, 9) << '\n';
    std::cout << out.str() << std::flush;
    return true;
}

} // namespace

void AddInfoCommand(CLI::App& app, TInfoOptions& options) {
    CLI::App* info = app.add_subcommand(
        "info", "Describe sources as the status bar does, with their header fields");
    info->add_option("FILE", options.Files, "Source files")->required();
}

int RunInfoCommand(const TInfoOptions& options) {
    bool allRead = true;
    for (const std::string& path : options.Files) allRead = DescribeFile(path) && allRead;
    return allRead ? 0 : 1;
}
