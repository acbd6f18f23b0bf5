#include "cli/DecodeCommand.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cstring>
#include <iostream>
#include <limits>

#include "audio/WaveHeader.h"
#include "base/OutputFile.h"
#include "base/Paths.h"
#include "cli/FileBytes.h"
#include "cli/Interrupt.h"
#include "codec/Decoder.h"

namespace {

void SetId(char (&field)[4], const char* text) { std::memcpy(field, text, 4); }

TWaveHeader DecodedWaveHeader(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint32_t dataSize,
                              std::uint32_t padding) {
    TWaveHeader header{};
    SetId(header.RiffId, "RIFF");
    SetId(header.WaveId, "WAVE");
    SetId(header.FmtId, "fmt ");
    SetId(header.DataId, "data");
    header.RiffSize = 36 + dataSize + padding;
    header.FmtSize = 16;
    header.FormatTag = kFormatTagPcm;
    header.Channels = channels;
    header.SampleRate = rate;
    header.BitsPerSample = bits;
    header.BlockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    header.ByteRate = rate * header.BlockAlign;
    header.DataSize = dataSize;
    return header;
}

} // namespace

int ResolutionFromName(const std::string& path) {
    std::string name = FileNamePart(path);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    if (name.size() < 3 || name[name.size() - 3] != '_') return 0;
    const char digit = name[name.size() - 2];
    const char mode = static_cast<char>(std::toupper(static_cast<unsigned char>(name.back())));
    if ((digit != '8' && digit != '9') || (mode != 'F' && mode != 'N' && mode != 'B')) return 0;
    return digit - '0';
}

void AddDecodeCommand(CLI::App& app, TDecodeOptions& options) {
    CLI::App* decode = app.add_subcommand("decode", "Decode an ADPCM stream into a wave file, as the chip plays it");
    decode->add_option("IN", options.Input, "ADPCM stream (.adp)")->required();
    decode->add_option("-o,--output", options.Output, "Wave file to write")->required();
    decode
        ->add_option("--resolution", options.Resolution,
                     "Resolution of the stream (default: from a name ending in _8F, _8N, _9F or _9N)")
        ->check(CLI::IsMember({8, 9}));
    decode->add_option("--rate", options.Rate, "Sample rate written into the wave (default 8000)")
        ->check(CLI::Range(1u, 1000000u));
    decode
        ->add_option("--channels", options.Channels,
                     "Channel count written into the wave; interleaved sources (default 1)")
        ->check(CLI::Range(1u, 256u));
}

int RunDecodeCommand(const TDecodeOptions& options) {
    const int resolution = options.Resolution != 0 ? options.Resolution : ResolutionFromName(options.Input);
    if (resolution == 0) {
        std::cerr << "zovirava-cli decode: the resolution of \"" << options.Input
                  << "\" is needed: give --resolution 8 or 9 (its name does not end in _8F, _8N, "
                     "_8B, _9F, _9N or _9B)\n";
        return 2;
    }
    std::vector<std::uint8_t> stream;
    if (!ReadFileBytes(options.Input, stream)) {
        std::cerr << "Can't find file \"" << options.Input << "\".\n";
        return 1;
    }
    const TDecodedStream decoded = DecodeAdpcmStream(stream, resolution);
    if (!decoded.Valid) {
        std::cerr << options.Input << ": not an ADPCM stream of resolution " << resolution << '\n';
        return 1;
    }
    if (!decoded.EndFound) {
        // Every stream the tool writes ends in its marker; one without it was
        // cut short, and what follows its last byte is unknown.
        std::cerr << options.Input << ": the stream has no end marker; it is incomplete\n";
        return 1;
    }

    // Complete the last frame so that players see whole frames, repeating the
    // last value rather than adding a click.
    std::vector<std::int16_t> samples = decoded.Samples;
    while (!samples.empty() && samples.size() % options.Channels != 0) samples.push_back(samples.back());

    const std::uint16_t bits = resolution == 8 ? 8 : 16;
    const std::uint64_t dataSize = samples.size() * (bits / 8);
    if (dataSize > std::numeric_limits<std::uint32_t>::max() - 40) {
        std::cerr << options.Input << ": too long for a wave file\n";
        return 1;
    }
    std::vector<std::uint8_t> data;
    data.reserve(dataSize + 1);
    for (const std::int16_t value : samples) {
        if (resolution == 8) {
            data.push_back(static_cast<std::uint8_t>(value + 128)); // unsigned 8-bit wave
        } else {
            const auto u = static_cast<std::uint16_t>(value);
            data.push_back(static_cast<std::uint8_t>(u & 0xFF));
            data.push_back(static_cast<std::uint8_t>(u >> 8));
        }
    }
    const std::uint32_t padding = dataSize % 2; // RIFF chunks have even lengths
    if (padding) data.push_back(0);

    unsigned char header[44];
    WaveHeaderToBytes(DecodedWaveHeader(static_cast<std::uint16_t>(options.Channels), options.Rate, bits,
                                        static_cast<std::uint32_t>(dataSize), padding),
                      header);
    if (InterruptRequested()) return ReportInterrupt();
    TOutputFile output;
    if (!output.Create(options.Output)) {
        std::cerr << CantCreateMessage(options.Output) << '\n';
        return 1;
    }
    if (!output.Write(header, sizeof header) || !output.Write(data.data(), data.size()) || InterruptRequested() ||
        !output.Commit()) {
        if (InterruptRequested()) return ReportInterrupt(); // the temporary is gone with output
        std::cerr << WriteFailedMessage(options.Output) << '\n';
        return 1;
    }
    return 0;
}
