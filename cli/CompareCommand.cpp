/*
 * Measures how far one sound lies from another: both are opened as sample streams at the same
 * resolution and read in step, and each pair of samples is added to one accumulator whose figures
 * are printed. A file that can't be opened or holds no samples ends the run with status 1, while
 * differences in rate, channels or length are only reported.
 */
#include "cli/CompareCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <vector>

#include "cli/TerminalText.h"
#include "core/messages/Messages.h"
#include "core/conversion/SignalStats.h"
#include "core/conversion/SourceSamples.h"

namespace {

// Samples per read and per side; the two 32-bit buffers take 512 KiB together, whatever the files'
// length.
constexpr std::size_t kBlockSamples = 1 << 16;

bool Opened(const std::string& path, const TSourceSampleStream& samples) {
    if (!samples.Failure()) return true;
    PrintLine(stderr, CompareFailureLine(FailureLine(*samples.Failure(), path)));
    return false;
}

} // namespace

void AddCompareCommand(CLI::App& app, TCompareOptions& options) {
    CLI::App* compare =
        app.add_subcommand("compare", "SNR, peak and mean absolute error of B (decoded) against A (source)");
    compare->add_option("A", options.Source, "Source wave")->required();
    compare->add_option("B", options.Decoded, "Decoded wave (preview or decode output)")->required();
    compare
        ->add_option("--resolution", options.Resolution,
                     "Load both as a run of this resolution would: 8 = signed 8-bit scale, "
                     "9 = signed 16-bit scale (default 9)")
        ->check(CLI::IsMember({8, 9}));
}

int RunCompareCommand(const TCompareOptions& options) {
    // Both files are read side by side a block at a time: their length is
    // not limited by memory.
    TSourceSampleStream source(options.Source, options.Resolution);
    TSourceSampleStream decoded(options.Decoded, options.Resolution);
    // The first result is kept, not acted on at once, so that both files' failures are reported in
    // one run.
    const bool opened = Opened(options.Source, source);
    if (!Opened(options.Decoded, decoded) || !opened) return 1;
    for (const auto* file : {&source, &decoded}) {
        if (file->Count() == 0) {
            // Figures over no samples would read as a perfect match.
            PrintLine(stderr, CompareNoSamplesLine(file == &source ? options.Source : options.Decoded));
            return 1;
        }
    }
    // Figures over sounds of different rates or channel layouts compare
    // unrelated samples; they are still given, with a warning.
    const TWaveHeader& a = source.Header();
    const TWaveHeader& b = decoded.Header();
    if (IsWaveHeader(a) && IsWaveHeader(b)) {
        if (a.SampleRate != b.SampleRate) PrintLine(stderr, CompareRatesWarning(a.SampleRate, b.SampleRate));
        if (a.Channels != b.Channels) PrintLine(stderr, CompareChannelsWarning(a.Channels, b.Channels));
    }
    TSignalAccumulator error;
    std::vector<std::int32_t> blockA(kBlockSamples), blockB(kBlockSamples);
    std::size_t countA = 0, countB = 0;
    for (;;) {
        const std::size_t gotA = source.Read(blockA);
        const std::size_t gotB = decoded.Read(blockB);
        // Pairs go by position, up to the shorter read. With 100,000 samples in A and 70,000 in B,
        // the first round adds 65,536 pairs and the second 4,464, and the counts end at 100,000
        // and 70,000.
        for (std::size_t k = 0; k < std::min(gotA, gotB); ++k) error.Add(blockA[k], blockB[k]);
        countA += gotA;
        countB += gotB;
        // Relies on Read filling the block until its file ends: a short read earlier would leave
        // the rest uncompared.
        if (gotA < kBlockSamples || gotB < kBlockSamples) break;
    }
    // The longer file's rest is counted, not compared.
    for (std::size_t got; (got = source.Read(blockA)) > 0;) countA += got;
    for (std::size_t got; (got = decoded.Read(blockB)) > 0;) countB += got;
    const TSignalStats stats = error.Result();
    PrintLine(stdout, FormatSignalStats(stats));
    if (countA != countB) PrintLine(stdout, CompareLengthsLine(countA, countB, stats.Count));
    return 0;
}
