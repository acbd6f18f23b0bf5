/*
 * Declares the decode subcommand and writes a stream out as a PCM wave. The stream is decoded
 * twice: the first pass counts the samples and finds the end marker, because the header with its
 * sizes goes out before the data, and the second pass writes the values block by block through
 * TWaveSink. Messages go to stderr, as standard output may be carrying the wave.
 */
#include "cli/DecodeCommand.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <limits>

#include "audio/WaveHeader.h"
#include "base/OutputFile.h"
#include "base/Paths.h"
#include "cli/FileBytes.h"
#include "cli/Interrupt.h"
#include "cli/OptionValues.h"
#include "cli/StreamDecode.h"
#include "codec/Decoder.h"
#include "core/ConversionSettings.h"
#include "core/Messages.h"

namespace {

// Copies exactly four characters and no terminator, so the text needs at least four.
void SetId(char (&field)[4], const char* text) { std::memcpy(field, text, 4); }

TWaveHeader DecodedWaveHeader(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint32_t dataSize,
                              std::uint32_t padding) {
    TWaveHeader header{};
    SetId(header.RiffId, "RIFF");
    SetId(header.WaveId, "WAVE");
    SetId(header.FmtId, "fmt ");
    SetId(header.DataId, "data");
    // 36 is what follows the size field before the data: 4 for the WAVE id, 24 for the fmt chunk
    // and 8 for the data chunk's header. The pad byte counts here but not in DataSize: 5 data
    // bytes give 42 here and 5 there.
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
    // The length is tested first, since size() - 3 would wrap around on a shorter name.
    if (name.size() < 3 || name[name.size() - 3] != '_') return 0;
    const char digit = name[name.size() - 2];
    // toupper is undefined for negative values, which a plain char may hold, hence the cast. A
    // lower-case letter works too: take_8n.adp gives 8.
    const char mode = static_cast<char>(std::toupper(static_cast<unsigned char>(name.back())));
    if ((digit != '8' && digit != '9') || !ModeOfLetter(mode)) return 0;
    return digit - '0';
}

void AddDecodeCommand(CLI::App& app, TDecodeOptions& options) {
    CLI::App* decode = app.add_subcommand("decode", "Decode an ADPCM stream into a wave file, as the chip plays it");
    decode->add_option("IN", options.Input, "ADPCM stream (.adp)")->required();
    decode->add_option("-o,--output", options.Output, "Wave file to write (- for standard output)")->required();
    decode
        ->add_option("--resolution", options.Resolution,
                     "Resolution of the stream (default: from a name ending in " + StreamNameEndingsText() + ")")
        ->check(CLI::IsMember({8, 9}));
    decode->add_option("--rate", options.Rate, "Sample rate written into the wave (default 8000)")
        ->check(WholeNumberProblem)
        ->check(CLI::Range(1u, 1000000u));
    // Zero must stay excluded because RunDecodeCommand divides by the count. At 256 channels of 16
    // bits the block size is 512, well within its 16-bit field.
    decode
        ->add_option("--channels", options.Channels,
                     "Channel count written into the wave; interleaved sources (default 1)")
        ->check(WholeNumberProblem)
        ->check(CLI::Range(1u, 256u));
}

namespace {

// The wave's data as the chip plays the stream, block by block.
void AppendWaveData(std::span<const std::int16_t> values, int resolution, std::vector<std::uint8_t>& data) {
    for (const std::int16_t value : values) {
        if (resolution == 8) {
            // Moves the signed range up: -128 becomes 0, 0 becomes 128 and 127 becomes 255.
            data.push_back(static_cast<std::uint8_t>(value + 128)); // unsigned 8-bit wave
        } else {
            const auto u = static_cast<std::uint16_t>(value);
            // Low byte first, as a wave stores it: -2 is 0xFFFE and goes out as FE FF.
            data.push_back(static_cast<std::uint8_t>(u & 0xFF));
            data.push_back(static_cast<std::uint8_t>(u >> 8));
        }
    }
}

// Where the wave goes: a file replaced whole, or standard output for "-".
struct TWaveSink {
    TOutputFile File;
    bool ToStdout = false;
    bool ReaderGone = false; // standard output is a pipe whose reader closed it
    bool Write(const void* bytes, std::size_t size) {
        if (!ToStdout) return File.Write(bytes, size);
        return size == 0 || Checked(std::fwrite(bytes, 1, size, stdout) == size);
    }
    // Needed after the last Write: it commits the file, or flushes standard output, where a late
    // error may first show.
    bool Finish() { return ToStdout ? Checked(std::fflush(stdout) == 0) : File.Commit(); }

private:
    // With SIGPIPE ignored a closed pipe shows only as EPIPE; it is no disk fault.
    bool Checked(bool ok) {
        // errno is read right after the failed call, before another call can change it.
        if (!ok && errno == EPIPE) ReaderGone = true;
        return ok;
    }
};

} // namespace

int RunDecodeCommand(const TDecodeOptions& options) {
    const int resolution = options.Resolution != 0 ? options.Resolution : ResolutionFromName(options.Input);
    const std::string input = EscapeControls(options.Input);
    if (resolution == 0) {
        std::cerr << DecodeNeedsResolutionLine(input) << '\n';
        return 2;
    }
    std::unique_ptr<TFileSource> stream = OpenSourceFile(options.Input);
    if (!stream) {
        std::cerr << CantFindMessage(input) << '\n';
        return 1;
    }
    // A first pass finds the end and the length the wave's header needs.
    const TStreamScan scan = DecodeStreamBlocks(*stream, resolution, nullptr);
    if (!scan.Valid) {
        std::cerr << DecodeNotAStreamLine(input, resolution) << '\n';
        return 1;
    }
    if (!scan.EndFound) {
        // Every stream the tool writes ends in its marker; one without it was
        // cut short, and what follows its last byte is unknown.
        std::cerr << DecodeNoEndMarkerLine(input) << '\n';
        return 1;
    }
    std::uint8_t lead = 0;
    if (resolution == 8 && stream->ReadAt(0, &lead, 1) == 1 && lead == 0x81)
        std::cerr << DecodeLeadByte9Warning(input) << '\n';
    if (const std::uint64_t after = stream->Size() - scan.EndOffset; after > 0)
        std::cerr << DecodeBytesAfterEndWarning(input, after) << '\n';

    // Complete the last frame so that players see whole frames, repeating the
    // last value rather than adding a click.
    const std::uint64_t frames = (scan.Samples + options.Channels - 1) / options.Channels;
    // Seven samples in two channels make (7 + 1) / 2 = 4 frames, so 4 * 2 - 7 = 1 value is
    // repeated.
    const std::uint64_t repeats = frames * options.Channels - scan.Samples;
    const std::uint16_t bits = resolution == 8 ? 8 : 16;
    const std::uint64_t dataSize = frames * options.Channels * (bits / 8);
    // Tested in 64 bits before the size is narrowed. The margin of 40 covers the 36 header bytes
    // and the pad byte that RiffSize adds, so that sum cannot wrap.
    if (dataSize > std::numeric_limits<std::uint32_t>::max() - 40) {
        std::cerr << DecodeTooLongLine(input) << '\n';
        return 1;
    }
    const std::uint32_t padding = dataSize % 2; // RIFF chunks have even lengths
    unsigned char header[44];
    WaveHeaderToBytes(DecodedWaveHeader(static_cast<std::uint16_t>(options.Channels), options.Rate, bits,
                                        static_cast<std::uint32_t>(dataSize), padding),
                      header);
    // The last check before the destination is touched.
    if (InterruptRequested()) return ReportInterrupt();
    TWaveSink out;
    out.ToStdout = options.Output == "-";
    if (!out.ToStdout) RemoveStaleTemporaries({options.Output});
    if (!out.ToStdout && !out.File.Create(options.Output)) {
        std::cerr << EscapeControls(CantCreateMessage(options.Output)) << '\n';
        return 1;
    }
    bool ok = out.Write(header, sizeof header);
    std::vector<std::uint8_t> data;
    // Never written as it stands: a stream without samples has 0 frames and so 0 repeats.
    std::int16_t last = 0;
    DecodeStreamBlocks(*stream, resolution, [&](std::span<const std::int16_t> values) {
        data.clear();
        AppendWaveData(values, resolution, data);
        // Kept for the repeats after the loop; back() needs a block with at least one value.
        last = values.back();
        // Once ok is false nothing more is written, and returning it tells the decoder to stop.
        ok = ok && !InterruptRequested() && out.Write(data.data(), data.size());
        return ok;
    });
    data.clear();
    for (std::uint64_t k = 0; k < repeats; ++k)
        AppendWaveData(std::span<const std::int16_t>(&last, 1), resolution, data);
    if (padding) data.push_back(0);
    ok = ok && out.Write(data.data(), data.size());
    // Finish runs only if every write succeeded and no interrupt came, so an incomplete wave is
    // not committed.
    if (!ok || InterruptRequested() || !out.Finish()) {
        // Asked first, because an interrupt also leaves ok false and would otherwise be reported
        // as a failed write.
        if (InterruptRequested()) return ReportInterrupt(); // the temporary is gone with the output
        if (out.ReaderGone) {
            // What SIGPIPE would have ended the program with, had it not been ignored.
            std::cerr << kDecodeReaderGoneLine << '\n';
            return kReaderGoneStatus;
        }
        std::cerr << EscapeControls(WriteFailedMessage(options.Output)) << '\n';
        return 1;
    }
    return 0;
}
