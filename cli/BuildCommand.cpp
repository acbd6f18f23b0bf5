#include "cli/BuildCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "base/OutputFile.h"
#include "base/Paths.h"
#include "cli/Interrupt.h"
#include "cli/ParallelBatch.h"
#include "cli/ProgressDisplay.h"
#include "core/BuildRecord.h"
#include "core/Messages.h"
#include "core/SetBank.h"
#include "core/SetConversion.h"
#include "core/SetPlan.h"
#include "core/SourceSamples.h"

namespace {

constexpr const char* kSetFileHelp = R"(
The set file (TOML; paths in it are relative to the file):

  [set]
  output-dir = "out"       # required: every sound's outputs go here
  bank = "bank.bin"        # optional: one binary with every sound's binary in
                           # the set's order, and beside it bank.h and bank.inc
                           # with NAME_START and NAME_LEN of each sound and the
                           # bank's size (BANK_SIZE)
  align = 4                # optional, default 1: each sound starts at a multiple
  budget = 65536           # optional: the most bytes the bank may take
  listing-syntax = "db"    # optional: db, defb, ca65, gas, sdas or dcb; the form
                           # of bank.inc (listings themselves only db so far)

  [defaults]               # convert's options by their long names: format,
  resolution = 9           # resolution, mode, no-listing, preview, c-array,
  mode = "fast"            # prepare, rate, mono, normalize, gain, dc, trim,
                           # dither (normalize and trim: true or a level)
  [[sound]]
  source = "a.wav"
  [[sound]]
  source = "voice/hello.flac"
  name = "HELLO"           # optional: its name in the indexes (default: the C
                           # identifier of its binary's name, as --c-array makes)
  mode = "best"            # any option of [defaults], for this sound only

Each sound is converted exactly as convert would convert it with the same
options and --output-dir, but only when its source, its options or the tool
changed since its outputs were written, or an output is missing or changed (a
record of them is kept in the output folder). The bank and its indexes are
rewritten only when their content changes; a bank over its budget fails the
build and leaves the earlier one as it was. Mistakes in the file are reported
with file, line and key before anything is written.
Exit status: 0 built, 1 a sound or the bank failed or a source is missing,
2 a mistake in the set file.)";

void PrintLines(std::FILE* stream, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::fputs(line.c_str(), stream);
        std::fputc('\n', stream);
    }
}

// False (with the message printed) when a folder the build writes into is a
// file or cannot be made.
bool MakeFolder(const std::string& folder) {
    if (folder.empty()) return true;
    std::error_code error;
    std::filesystem::create_directories(PathFromUtf8(folder), error);
    if (!error) return true;
    std::fprintf(stderr, "%s\n", EscapeControls(CantCreateMessage(folder)).c_str());
    return false;
}

} // namespace

void AddBuildCommand(CLI::App& app, TBuildOptions& options) {
    CLI::App* build = app.add_subcommand(
        "build", "Build a sound set: convert what changed, then the bank with its C and assembler indexes");
    build->add_option("SET", options.SetFile, "The set file (.toml)")->required();
    build->add_option("-j,--jobs", options.Jobs, "Sounds converted at once (default: number of cores)")
        ->check(CLI::Range(1u, 1024u));
    build->add_flag("--dry-run", options.DryRun,
                    "Print the outputs of the sounds that would be converted, write nothing");
    CLI::Option* quiet = build->add_flag("-q,--quiet", options.Quiet, "No progress, no summary");
    build->add_flag("-v,--verbose", options.Verbose, "List every file written")->excludes(quiet);
    build->footer(kSetFileHelp);
}

int RunBuildCommand(const TBuildOptions& options) {
    const TSetParse parse = LoadSoundSet(options.SetFile);
    std::vector<TSetProblem> problems = parse.Problems;
    TSetPlan plan;
    if (problems.empty()) {
        plan = PlanSoundSet(parse.Set);
        problems = plan.Problems;
    }
    for (const TSetProblem& problem : problems)
        std::fprintf(stderr, "%s\n", SetProblemLine(options.SetFile, problem).c_str());
    if (!problems.empty()) return SetProblemsExitStatus(problems);
    const TSoundSet& set = parse.Set;

    TBuildRecord record = ReadBuildRecord(plan.RecordPath);
    std::vector<std::size_t> due; // sounds to convert, in the set's order
    std::vector<std::string> fingerprints;
    for (std::size_t i = 0; i < plan.Sounds.size(); ++i) {
        const TSoundPlan& sound = plan.Sounds[i];
        fingerprints.push_back(SoundFingerprint(sound.Job));
        if (!IsUpToDate(record, sound.Name, fingerprints[i], sound.Job.Outputs)) due.push_back(i);
    }
    const std::size_t upToDate = plan.Sounds.size() - due.size();
    if (options.DryRun) {
        for (const std::size_t i : due)
            for (const TPlannedOutput& output : plan.Sounds[i].Job.Outputs)
                std::printf("%s\n", EscapeControls(output.Path).c_str());
        std::fflush(stdout);
        if (!options.Quiet) std::fprintf(stderr, "%zu to convert, %zu up to date\n", due.size(), upToDate);
        return 0;
    }
    if (!MakeFolder(set.OutputDirPath) || (!set.BankPath.empty() && !MakeFolder(FolderPart(set.BankPath)))) return 1;

    // Sounds no longer in the set leave the record.
    for (auto it = record.Sounds.begin(); it != record.Sounds.end();) {
        const bool kept = std::any_of(plan.Sounds.begin(), plan.Sounds.end(),
                                      [&](const TSoundPlan& sound) { return sound.Name == it->first; });
        it = kept ? std::next(it) : record.Sounds.erase(it);
    }

    unsigned jobs = options.Jobs;
    if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
    TProgressDisplay progress(!options.Quiet && StderrIsTerminal(), due.size());
    std::vector<TConversionResult> results(due.size());
    std::vector<bool> started(due.size(), false);
    std::size_t failed = 0;
    std::vector<std::string> written;
    RunParallelBatch(
        due.size(), jobs, std::vector<std::vector<std::size_t>>(due.size()),
        [&](std::size_t k) {
            if (InterruptRequested()) return;
            started[k] = true;
            const TSoundPlan& sound = plan.Sounds[due[k]];
            progress.Start(k, FileNamePart(sound.Job.SourcePath));
            results[k] = ConvertSoundJob(sound.Job, &InterruptRequested(),
                                         [&progress, k](int percent) { progress.Update(k, percent); });
            progress.Finish(k);
        },
        [&](std::size_t k) {
            if (!started[k] || results[k].Cancelled) return;
            const TSoundPlan& sound = plan.Sounds[due[k]];
            const TConversionResult& result = results[k];
            std::vector<std::string> errors;
            for (const TFailure& failure : result.Failures)
                errors.push_back(EscapeControls(FailureLine(failure, sound.Job.SourcePath)));
            if (!result.NotWritten.empty() && result.Output(TOutputKind::Binary))
                errors.push_back(EscapeControls(NotWrittenLine(sound.Job.SourcePath, result.NotWritten)));
            // The record learns of a sound only once all its outputs are in place.
            const auto now = errors.empty() ? RecordOutputs(fingerprints[due[k]], sound.Job.Outputs) : std::nullopt;
            if (now)
                record.Sounds[sound.Name] = *now;
            else
                record.Sounds.erase(sound.Name);
            if (!WriteBuildRecord(plan.RecordPath, record))
                errors.push_back(EscapeControls(CantCreateMessage(plan.RecordPath)));
            if (!errors.empty()) ++failed;
            for (const TWrittenOutput& output : result.Written) written.push_back(EscapeControls(output.Path));
            progress.Print([&] { PrintLines(stderr, errors); });
            results[k] = TConversionResult{};
        });
    progress.Clear();
    if (InterruptRequested()) return ReportInterrupt();

    TBankOutcome bank;
    if (failed == 0) {
        bank = BuildBank(set, plan);
        PrintLines(stderr, bank.Failures);
        if (bank.OverBudget) std::fprintf(stderr, "%s\n", OverBudgetMessage(set, bank).c_str());
        for (const std::string& path : bank.Written) written.push_back(EscapeControls(path));
    }
    if (options.Verbose) PrintLines(stdout, written);
    std::fflush(stdout);
    if (!options.Quiet) {
        std::string line = std::to_string(due.size() - failed) + " converted, " + std::to_string(upToDate) +
                           " up to date, " + std::to_string(failed) + " failed";
        if (failed == 0 && bank.Failures.empty()) {
            line += "; " + std::to_string(bank.Total) + " bytes";
            if (set.Budget) line += " of " + std::to_string(*set.Budget);
        }
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    return failed == 0 && bank.Failures.empty() && !bank.OverBudget ? 0 : 1;
}
