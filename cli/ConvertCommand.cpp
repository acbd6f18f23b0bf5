/*
 * Declares the convert subcommand and runs it. Each row of the option table becomes a command-line
 * option plus a collector. Once parsing is complete, the collectors copy the options that were
 * given into Given. SettleConvertArguments belongs between AddConvertCommand, which fills Levels,
 * and the parse. RunConvertCommand then turns Given into settings, plans the outputs of every
 * source, and either prints the planned paths or converts the sources in a parallel batch. The
 * parser's callbacks hold the TConvertOptions by reference, so it has to stay in place until
 * parsing is over.
 */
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
#include "core/ConversionOptions.h"
#include "core/ConversionSettings.h"
#include "core/Messages.h"
#include "core/OutputOrder.h"

namespace {

TConversionSettings SettingsFor(const TConvertOptions& options) {
    TConversionSettings settings = SettingsOfOptions(options.Given);
    // As in the window: outputs go beside each source until a folder is chosen.
    settings.FollowSourceFolder = !options.HasOutputDir;
    settings.DestinationFolder = options.OutputDir;
    return settings;
}

void PrintLines(std::FILE* stream, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::fputs(line.c_str(), stream);
        std::fputc('\n', stream);
    }
}

// Goes to stderr, so that standard output carries only paths and reports and can be piped.
void PrintSummary(const TConvertOptions& options, std::size_t succeeded, std::size_t failed) {
    if (options.Quiet) return;
    std::fprintf(stderr, "%s\n", ConvertSummaryLine(succeeded, failed, options.DryRun).c_str());
}

int DryRun(const TConvertOptions& options, const TConversionSettings& settings) {
    std::size_t failed = 0;
    std::vector<TOutputPlan> plans;
    for (const std::string& source : options.Files) plans.push_back(PlanOutputs(settings, source));
    // Needs the plans of the whole run at once, so it comes after the planning loop and not inside
    // it.
    PrintLines(stderr, CheckRunPlans(plans, options.Files));
    for (const TOutputPlan& plan : plans) {
        // A source with messages counts as failed and none of its paths are printed. With three
        // sources, one of them with messages, the summary gets 2 and 1 and the status is 1.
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

constexpr const char* kPreparationGroup = "Preparation (reads any sound file; off unless asked for)";

// One row of the option table as an option of the command line, with its
// check, its help and a collector that puts its value into Given.
template <typename T> void AddTableOption(CLI::App& convert, const TOptionRow<T>& row, TConvertOptions& options) {
    const TOptionDescription& description = ConversionOptionDescription(row.Info.Key);
    const char* flag = row.Info.Flag;
    const std::string& help = description.Help;
    CLI::Option* option = nullptr;
    std::function<bool()> collect;
    // Shared tail of most collectors. An option that was not given leaves its field in Given
    // untouched, so "not given" stays distinct from a value equal to the default. The value comes
    // as a callable, so it is converted only when there is one: ChoiceOfWord never sees the empty
    // string of an absent option.
    const auto given = [&options, field = row.Field](CLI::Option* option, auto value) {
        if (option->count() == 0) return false;
        options.Given.*field = value();
        return true;
    };
    if constexpr (std::is_same_v<T, bool>) {
        // The parser writes into *raw long after this function has returned. The collector's copy
        // of the shared pointer keeps the variable alive until then; the same holds in the
        // branches below.
        auto raw = std::make_shared<bool>(false);
        option = convert.add_flag(flag, *raw, help);
        collect = [=] { return given(option, [raw] { return *raw; }); };
    } else if constexpr (ChoiceOption<T>) {
        auto raw = std::make_shared<std::string>();
        option = convert.add_option(flag, *raw, help)->check(CLI::IsMember(description.Choices));
        collect = [=] { return given(option, [raw] { return ChoiceOfWord<T>(*raw); }); };
    } else if constexpr (std::is_same_v<T, TResolution>) {
        auto raw = std::make_shared<int>(0);
        // The table holds its choices as words. They become integers here so that the check
        // compares numbers, and FromInteger later sees only a listed one.
        std::vector<int> values;
        for (const std::string& choice : description.Choices) values.push_back(std::stoi(choice));
        option = convert.add_option(flag, *raw, help)->check(CLI::IsMember(values));
        collect = [=] { return given(option, [raw] { return FromInteger<T>(*raw); }); };
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        auto raw = std::make_shared<unsigned>(0);
        option = convert.add_option(flag, *raw, help)
                     ->check(WholeNumberProblem)
                     ->check(CLI::Range(static_cast<unsigned>(row.Info.Low), static_cast<unsigned>(row.Info.High)));
        collect = [=] { return given(option, [raw] { return static_cast<T>(*raw); }); };
    } else if constexpr (std::is_same_v<T, double>) {
        auto raw = std::make_shared<std::optional<double>>();
        option = convert.add_option(flag, *raw, help);
        collect = [=] { return given(option, [raw] { return *raw; }); };
    } else {
        // Bare, a level is settled before parsing (SettleConvertArguments).
        auto raw = std::make_shared<std::optional<std::string>>();
        const auto number = [](const std::string& text) {
            return IsNumberText(text) ? std::string() : NotANumberText(text);
        };
        // Zero or one value is accepted. The check returns an empty string to accept a text and
        // the message to refuse it.
        option = convert.add_option(flag, *raw, help)->expected(0, 1)->check(number);
        // Shares the variable with SettleConvertArguments, which stores an empty string in it for
        // a bare option.
        options.Levels[flag] = raw;
        // Asks the variable and not option->count(), because a bare level is set without the
        // parser. There are three states: no string means not given, an empty string means the
        // row's default level, and other text is the level itself, so "-3" gives -3.0.
        collect = [&options, raw, field = row.Field, level = row.Info.DefaultLevel] {
            if (!*raw) return false;
            options.Given.*field = TLevelOption{true, (*raw)->empty() ? level : std::stod(**raw)};
            return true;
        };
    }
    if (row.Info.Preparation()) option->group(kPreparationGroup);
    // The wrapper refuses a preparation option in a build without preparation, but only if it was
    // really given; the option still shows in the help. Collectors run inside the parse, so the
    // exception surfaces as a parse error naming the flag.
    options.Collectors.push_back([collect, flag, preparation = row.Info.Preparation()] {
        const bool wasGiven = collect();
        if (wasGiven && preparation && !kPreparationBuilt) throw CLI::ValidationError(flag, kNoPreparationBuiltText);
        return wasGiven;
    });
}

} // namespace

void AddConvertCommand(CLI::App& app, TConvertOptions& options) {
    CLI::App* convert = app.add_subcommand("convert", "Convert sources into ADPCM streams or PCM files, with listings");
    convert
        ->add_option("FILE", options.Files,
                     "Source files (wave or raw 8-bit); a pipe such as /dev/stdin is read to its end and "
                     "needs --output-dir (/dev/stdin gives s_8N.adp and so on)")
        ->required();
    // The run's own options keep their place among the table's in the help.
    const auto addOutputDir = [&] {
        convert->add_option_function<std::string>(
            "--output-dir",
            [&options](const std::string& dir) {
                // An empty folder is refused here, since HasOutputDir would otherwise be set with
                // no folder behind it.
                if (dir.empty()) throw CLI::ValidationError("--output-dir", kEmptyFolderText);
                options.OutputDir = dir;
                options.HasOutputDir = true;
            },
            "Folder for all outputs (default: beside each source)");
    };
    const auto addRunOptions = [&] {
        convert->add_option("-j,--jobs", options.Jobs, "Files converted at once (default: number of cores)")
            ->check(WholeNumberProblem)
            ->check(CLI::Range(1u, 1024u));
        convert->add_flag("--dry-run", options.DryRun, "Print the output paths, write nothing");
        convert->add_flag("--report", options.Report,
                          "Print SNR, peak and mean error of each decoded stream against its source");
    };
    // The table's order is the order of the help. The run's own options are added just before the
    // rows with these two keys, so a key renamed in the table has to be renamed here too, or those
    // options would never be added.
    ForEachConversionOption([&](const auto& row) {
        const std::string key = row.Info.Key;
        if (key == "no-listing") addOutputDir();
        if (key == "c-array") addRunOptions();
        AddTableOption(*convert, row, options);
    });
    CLI::Option* quiet = convert->add_flag("-q,--quiet", options.Quiet, "No progress, no summary");
    convert->add_flag("-v,--verbose", options.Verbose, "List every file written")->excludes(quiet);
    convert->parse_complete_callback([&options] {
        // Starts from an empty set, so that Given holds only what this parse collected.
        options.Given = TSoundOptions{};
        for (const std::function<bool()>& collect : options.Collectors) collect();
    });
}

void SettleConvertArguments(std::vector<std::string>& args, TConvertOptions& options) {
    std::vector<std::string_view> names;
    // These views point at the map's keys, which stay valid because the map gains and loses no
    // entry here.
    for (const auto& [flag, raw] : options.Levels) names.push_back(flag);
    for (const std::string& bare : SettleOptionalValues(args, names)) *options.Levels.at(bare) = std::string(); // the default level
}

int RunConvertCommand(const TConvertOptions& options) {
    // Usage errors are settled before a file is planned or touched, and before the dry run, so
    // both kinds of run refuse the same options with status 2.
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

    // From here on one index names the same source in options.Files, plans, outputs, results and
    // started.
    const std::size_t count = options.Files.size();
    std::vector<TOutputPlan> plans;
    for (const std::string& source : options.Files) plans.push_back(PlanOutputs(settings, source));
    PrintLines(stderr, CheckRunPlans(plans, options.Files));
    std::vector<std::vector<std::string>> outputs;
    for (const TOutputPlan& plan : plans) {
        // A plan without outputs still gets its empty list, which keeps the indexes aligned.
        outputs.emplace_back();
        for (const TPlannedOutput& output : plan.Job.Outputs) outputs.back().push_back(output.Path);
    }
    // Files that share an output (a.wav and a.sam) are converted in their order.
    const auto depends = JobDependencies(options.Files, outputs);
    {
        // Done for all outputs before the batch starts, while no worker of this run has a
        // temporary of its own yet.
        std::vector<std::string> all;
        for (const std::vector<std::string>& each : outputs) all.insert(all.end(), each.begin(), each.end());
        RemoveStaleTemporaries(all);
    }

    unsigned jobs = options.Jobs;
    // Zero can only mean that --jobs was left out, as its range starts at 1.
    if (jobs == 0) jobs = UsableProcessors();

    TProgressDisplay progress(!options.Quiet && StderrIsTerminal(), count);
    std::vector<TJobResult> results(count);
    std::size_t failed = 0;
    // One constant object serves all workers. The cancel flag is passed by address, so a
    // conversion under way sees an interrupt that comes later.
    const TJobOptions jobOptions{options.Verbose, options.Report, &InterruptRequested(),
                                 ThreadsEach(UsableProcessors(), jobs, count)};
    // One byte per job: each worker writes only its own (a vector<bool> packs
    // neighbours into one word, which two workers would then write at once).
    std::vector<char> started(count, 0);
    // The first callback does the work of one source, the second reports it. The second changes
    // the plain counter failed, so its calls must not overlap.
    RunParallelBatch(
        count, jobs, depends,
        [&](std::size_t i) {
            if (InterruptRequested()) return; // no further file starts
            // Set before the refusal check, so that a refused source is still reported below. A
            // source skipped by an interrupt keeps 0 and is passed over.
            started[i] = 1;
            const std::string& source = options.Files[i];
            // A refused plan never reaches ConvertOneFile or the progress display; its reason
            // becomes the job's only error line.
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
            // Sources that never started or were cancelled print nothing and do not count as
            // failed.
            if (!started[i] || results[i].Cancelled) return;
            if (results[i].Failed) ++failed;
            progress.Print([&] {
                PrintLines(stderr, results[i].ErrorLines);
                PrintLines(stdout, results[i].OutputLines);
            });
            results[i] = TJobResult{}; // its lines are out; free them
        });
    progress.Clear();
    // Comes before the summary, which takes every source that did not fail as converted. If 10
    // files were interrupted after 3, one of them failed, it would claim 9 successes.
    if (InterruptRequested()) return ReportInterrupt();
    PrintSummary(options, count - failed, failed);
    return failed == 0 ? 0 : 1;
}
