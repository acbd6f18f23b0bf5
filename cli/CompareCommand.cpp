#include "cli/CompareCommand.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "core/Messages.h"
#include "core/SignalStats.h"
#include "core/SourceSamples.h"

namespace {

bool Load(const std::string& path, int resolution, TSourceSamples& samples) {
    samples = LoadSourceSamples(path, resolution);
    if (!samples.Failure) return true;
    std::cerr << EscapeControls(FailureLine(*samples.Failure, path)) << '\n';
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
    TSourceSamples source;
    TSourceSamples decoded;
    const bool loaded = Load(options.Source, options.Resolution, source);
    if (!Load(options.Decoded, options.Resolution, decoded) || !loaded) return 1;
    for (const auto* file : {&source, &decoded}) {
        if (file->Values.empty()) {
            // Figures over no samples would read as a perfect match.
            std::cerr << "\"" << (file == &source ? options.Source : options.Decoded)
                      << "\" holds no samples to compare.\n";
            return 1;
        }
    }
    // Figures over sounds of different rates or channel layouts compare
    // unrelated samples; they are still given, with a warning.
    const TWaveHeader& a = source.Header;
    const TWaveHeader& b = decoded.Header;
    if (IsWaveHeader(a) && IsWaveHeader(b)) {
        if (a.SampleRate != b.SampleRate)
            std::cerr << "warning: the sample rates differ: A has " << a.SampleRate << " Hz, B has " << b.SampleRate
                      << " Hz\n";
        if (a.Channels != b.Channels)
            std::cerr << "warning: the channel counts differ: A has " << a.Channels << ", B has " << b.Channels << "\n";
    }
    const TSignalStats stats = CompareSignals(source.Values, decoded.Values);
    std::cout << FormatSignalStats(stats) << '\n';
    if (source.Values.size() != decoded.Values.size())
        std::cout << "lengths differ: A has " << source.Values.size() << " samples, B has " << decoded.Values.size()
                  << "; the first " << stats.Count << " were compared\n";
    return 0;
}
