#include "cli/ConvertCommand.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <thread>

#include "audio/PrepareOptions.h"
#include "base/OutputFile.h"
#include "base/Paths.h"
#include "base/Processors.h"
#include "cli/ConvertJob.h"
#include "cli/ConvertUsage.h"
#include "cli/Interrupt.h"
#include "cli/OptionValues.h"
#include "cli/OutputPlan.h"
#include "core/ParallelBatch.h"
#include "cli/ProgressDisplay.h"
#include "core/ConversionSettings.h"
#include "core/Messages.h"
#include "core/OutputOrder.h"

namespace {

TConversionSettings SettingsFor(const TConvertOptions& options) {
    TConversionSettings settings;
    settings.Format = FormatOfWord(options.Format);
    settings.Resolution = ResolutionOfBits(options.Resolution);
    settings.Mode = ModeOfWord(options.Mode);
    // As in the window: outputs go beside each source until a folder is chosen.
    settings.FollowSourceFolder = !options.HasOutputDir;
    settings.DestinationFolder = options.OutputDir;
    settings.ListingEnabled = !options.NoListing;
    settings.ListingSyntax = ListingSyntaxFromName(options.ListingSyntax).value_or(TListingSyntax::Db);
    settings.PreviewEnabled = options.Preview;
    settings.CArrayEnabled = options.CArray;
    TPrepareOptions& prepare = settings.Preparation;
    prepare.RateHz = options.Rate;
    prepare.Mono = options.Mono;
    if (options.Normalize)
        prepare.NormalizeDbfs = options.Normalize->empty() ? kDefaultNormalizeDbfs : std::stod(*options.Normalize);
    prepare.GainDb = options.Gain;
    prepare.RemoveDc = options.Dc;
    if (options.Trim) prepare.TrimDbfs = options.Trim->empty() ? kDefaultTrimDbfs : std::stod(*options.Trim);
    prepare.Dither = options.Dither;
    prepare.Enabled = options.Prepare || options.Rate != 0 || options.Mono || options.Normalize || options.Gain ||
                      options.Dc || options.Trim || options.Dither;
    return settings;
}

void PrintLines(std::FILE* stream, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::fputs(line.c_str(), stream);
        std::fputc('\n', stream);
    }
}

void PrintSummary(const TConvertOptions& options, std::size_t succeeded, std::size_t failed) {
    if (options.Quiet) return;
    std::fprintf(stderr, "%s\n", ConvertSummaryLine(succeeded, failed, options.DryRun).c_str());
}

int DryRun(const TConvertOptions& options, const TConversionSettings& settings) {
    std::size_t failed = 0;
    std::vector<TOutputPlan> plans;
    for (const std::string& source : options.Files) plans.push_back(PlanOutputs(settings, source));
    PrintLines(stderr, CheckRunPlans(plans, options.Files));
    for (const TOutputPlan& plan : plans) {
        if (!plan.Messages.empty()) {
            PrintLines(stderr, plan.Messages);
            ++failed;
            continue;
        }
        for (const TPlannedOutput& output : plan.Job.Outputs) std::printf("%s\n", EscapeControls(output.Path).c_str());
    }
    std::fflush(stdout);
    PrintSummary(options, options.Files.size() - failed, failed);
    return failed == 0 ? 0 : 1;
}

} // namespace

void AddConvertCommand(CLI::App& app, TConvertOptions& options) {
    CLI::App* convert = app.add_subcommand("convert", "Convert sources into ADPCM streams or PCM files, with listings");
    convert
        ->add_option("FILE", options.Files,
                     "Source files (wave or raw 8-bit); a pipe such as /dev/stdin is read to its end and "
                     "needs --output-dir (/dev/stdin gives s_8N.adp and so on)")
        ->required();
    convert->add_option("--format", options.Format, "Output format (default adpcm)")
        ->check(CLI::IsMember({"adpcm", "pcm"}));
    convert->add_option("--resolution", options.Resolution, "Decoder resolution in bits (default 8)")
        ->check(CLI::IsMember({8, 9}));
    convert
        ->add_option("--mode", options.Mode,
                     "Code search: fast (1 sample ahead), normal (2 ahead), best (the stream closest to the "
                     "source over the whole file; slow) (default normal)")
        ->check(CLI::IsMember({"fast", "normal", "best"}));
    convert->add_option_function<std::string>(
        "--output-dir",
        [&options](const std::string& dir) {
            if (dir.empty()) throw CLI::ValidationError("--output-dir", kEmptyFolderText);
            options.OutputDir = dir;
            options.HasOutputDir = true;
        },
        "Folder for all outputs (default: beside each source)");
    convert->add_flag("--no-listing", options.NoListing, "Write no assembler listing");
    std::vector<std::string> syntaxes;
    for (const TListingSyntax syntax : kListingSyntaxes) syntaxes.emplace_back(ListingSyntaxName(syntax));
    convert
        ->add_option("--listing-syntax", options.ListingSyntax,
                     "Assembler the listing is written for: db (the tool's own, CR LF), defb (z80asm), ca65, "
                     "gas (GNU as), sdas (sdasz80), dcb (68000 MRI) (default db)")
        ->check(CLI::IsMember(syntaxes));
    convert->add_flag("--preview", options.Preview, "Also write the decoded preview wave (ADPCM)");
    convert->add_option("-j,--jobs", options.Jobs, "Files converted at once (default: number of cores)")
        ->check(WholeNumberProblem)
        ->check(CLI::Range(1u, 1024u));
    convert->add_flag("--dry-run", options.DryRun, "Print the output paths, write nothing");
    convert->add_flag("--report", options.Report,
                      "Print SNR, peak and mean error of each decoded stream against its source");
    convert->add_flag("--c-array", options.CArray, "Also write a C header NAME.h of each binary beside its listing");
    const char* group = "Preparation (reads any sound file; off unless asked for)";
    convert->add_flag("--prepare", options.Prepare, "Read through the sound-file library and prepare")->group(group);
    convert->add_option("--rate", options.Rate, "Resample to this rate in Hz (a whole number)")
        ->check(WholeNumberProblem)
        ->check(CLI::Range(kMinPrepareRateHz, kMaxPrepareRateHz))
        ->group(group);
    convert->add_flag("--mono", options.Mono, "Mix down to mono (mean of the channels)")->group(group);
    // Bare, these two are settled before parsing (SettleOptionalValues).
    const auto number = [](const std::string& text) {
        return IsNumberText(text) ? std::string() : NotANumberText(text);
    };
    convert->add_option("--normalize", options.Normalize, "Peak level in dBFS (default -1); a value only as --normalize=DB or a number that follows")
        ->expected(0, 1)
        ->check(number)
        ->group(group);
    convert->add_option("--gain", options.Gain, "Fixed gain in dB")->group(group);
    convert->add_flag("--dc", options.Dc, "Remove DC (each channel's mean)")->group(group);
    convert
        ->add_option("--trim", options.Trim, "Cut leading and trailing silence below this level in dBFS (default -60); a value only as --trim=DB or a number that follows")
        ->expected(0, 1)
        ->check(number)
        ->group(group);
    convert->add_flag("--dither", options.Dither, "TPDF dither when reducing to the coder's width")->group(group);
    if (!kPreparationBuilt) {
        convert->parse_complete_callback([convert, &options] {
            // A bare --normalize or --trim never reaches the parser (SettleOptionalValues).
            const auto given = [&](const std::string& name) {
                return convert->count(name) > 0 || (name == "--normalize" && options.Normalize) ||
                       (name == "--trim" && options.Trim);
            };
            for (const char* name : {"--prepare", "--rate", "--mono", "--normalize", "--gain", "--dc", "--trim", "--dither"})
                if (given(name))
                    throw CLI::ValidationError(name, kNoPreparationBuiltText);
        });
    }
    CLI::Option* quiet = convert->add_flag("-q,--quiet", options.Quiet, "No progress, no summary");
    convert->add_flag("-v,--verbose", options.Verbose, "List every file written")->excludes(quiet);
}

int RunConvertCommand(const TConvertOptions& options) {
    if (const std::optional<std::string> problem = ConvertUsageProblem(options)) {
        std::cerr << ConvertUsageLine(*problem) << '\n';
        return 2;
    }
    const TConversionSettings settings = SettingsFor(options);
    if (settings.Preparation.Enabled) {
        if (const std::optional<TPrepareOptionsProblem> problem = PrepareOptionsProblem(settings.Preparation)) {
            std::cerr << ConvertUsageLine(PrepareOptionsText(*problem)) << '\n';
            return 2;
        }
    }
    if (options.DryRun) return DryRun(options, settings);

    const std::size_t count = options.Files.size();
    std::vector<TOutputPlan> plans;
    for (const std::string& source : options.Files) plans.push_back(PlanOutputs(settings, source));
    PrintLines(stderr, CheckRunPlans(plans, options.Files));
    std::vector<std::vector<std::string>> outputs;
    for (const TOutputPlan& plan : plans) {
        outputs.emplace_back();
        for (const TPlannedOutput& output : plan.Job.Outputs) outputs.back().push_back(output.Path);
    }
    // Files that share an output (a.wav and a.sam) are converted in their order.
    const auto depends = JobDependencies(options.Files, outputs);
    {
        std::vector<std::string> all;
        for (const std::vector<std::string>& each : outputs) all.insert(all.end(), each.begin(), each.end());
        RemoveStaleTemporaries(all);
    }

    unsigned jobs = options.Jobs;
    if (jobs == 0) jobs = UsableProcessors();

    TProgressDisplay progress(!options.Quiet && StderrIsTerminal(), count);
    std::vector<TJobResult> results(count);
    std::size_t failed = 0;
    const TJobOptions jobOptions{options.Verbose, options.Report, &InterruptRequested(),
                                 ThreadsEach(UsableProcessors(), jobs, count)};
    // One byte per job: each worker writes only its own (a vector<bool> packs
    // neighbours into one word, which two workers would then write at once).
    std::vector<char> started(count, 0);
    RunParallelBatch(
        count, jobs, depends,
        [&](std::size_t i) {
            if (InterruptRequested()) return; // no further file starts
            started[i] = 1;
            const std::string& source = options.Files[i];
            if (!plans[i].Refusal.empty()) {
                results[i].Failed = true;
                results[i].ErrorLines.push_back(plans[i].Refusal);
                return;
            }
            progress.Start(i, FileNamePart(source));
            results[i] = ConvertOneFile(plans[i].Job, jobOptions,
                                        [&progress, i](int percent) { progress.Update(i, percent); });
            progress.Finish(i);
        },
        [&](std::size_t i) {
            if (!started[i] || results[i].Cancelled) return;
            if (results[i].Failed) ++failed;
            progress.Print([&] {
                PrintLines(stderr, results[i].ErrorLines);
                PrintLines(stdout, results[i].OutputLines);
            });
            results[i] = TJobResult{}; // its lines are out; free them
        });
    progress.Clear();
    if (InterruptRequested()) return ReportInterrupt();
    PrintSummary(options, count - failed, failed);
    return failed == 0 ? 0 : 1;
}
