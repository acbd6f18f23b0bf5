#include "cli/BuildCommand.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "base/OutputFile.h"
#include "base/Paths.h"
#include "cli/Interrupt.h"
#include "cli/OptionValues.h"
#include "cli/ProgressDisplay.h"
#include "core/Messages.h"
#include "core/SetBuild.h"
#include "core/SetPlan.h"

namespace {

constexpr const char* kSetFileHelp = R"(
The set file (TOML; paths in it are relative to the file):

  [set]
  output-dir = "out"       # required: every sound's outputs go here
  bank = "bank.bin"        # optional: one binary with every sound's binary in
                           # the set's order, and beside it bank.h and bank.inc
                           # with NAME_START and NAME_LEN of each sound and the
                           # bank's size (BANK_SIZE; "rom/bank.bin": ROM_BANK_SIZE)
  align = 4                # optional, default 1: each sound starts at a multiple
  budget = 65536           # optional: the most bytes the bank may take
  listing-syntax = "db"    # optional: db, defb, ca65, gas, sdas or dcb; the form
                           # of every sound's listing and of bank.inc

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
with file, line and key before anything is written; an output a sound asks for
that its own options rule out is one, while a default that does not apply to a
sound is left out for it.
Exit status: 0 built, 1 a sound or the bank failed or a source is missing,
2 a mistake in the set file.)";

void PrintLines(std::FILE* stream, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::fputs(line.c_str(), stream);
        std::fputc('\n', stream);
    }
}

} // namespace

void AddBuildCommand(CLI::App& app, TBuildOptions& options) {
    CLI::App* build = app.add_subcommand(
        "build", "Build a sound set: convert what changed, then the bank with its C and assembler indexes");
    build->add_option("SET", options.SetFile, "The set file (.toml)")->required();
    build->add_option("-j,--jobs", options.Jobs, "Sounds converted at once (default: number of cores)")
        ->check(WholeNumberProblem)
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

    const TSetWork work = FindSetWork(plan);
    if (options.DryRun) {
        for (const std::size_t i : work.Due)
            for (const TPlannedOutput& output : plan.Sounds[i].Job.Outputs)
                std::printf("%s\n", EscapeControls(output.Path).c_str());
        std::fflush(stdout);
        if (!options.Quiet) std::fprintf(stderr, "%s\n", SetDueLine(work.Due.size(), work.UpToDate).c_str());
        return 0;
    }

    TProgressDisplay progress(!options.Quiet && StderrIsTerminal(), work.Due.size());
    TSetBuildHooks hooks;
    hooks.OnStart = [&](std::size_t sound, const std::string& source) { progress.Start(sound, FileNamePart(source)); };
    hooks.OnPercent = [&](std::size_t sound, int percent) { progress.Update(sound, percent); };
    hooks.OnFinish = [&](std::size_t sound) { progress.Finish(sound); };
    hooks.OnSoundDone = [&](std::size_t, const std::vector<std::string>& errors) {
        progress.Print([&] { PrintLines(stderr, errors); });
    };
    const TSetBuildOutcome outcome = BuildSoundSet(set, plan, work, options.Jobs, &InterruptRequested(), hooks);
    progress.Clear();
    if (outcome.Cancelled) return ReportInterrupt();
    PrintLines(stderr, outcome.Problems);
    if (!outcome.Problems.empty()) return 1;
    PrintLines(stderr, outcome.Bank.Failures);
    if (outcome.Bank.OverBudget) std::fprintf(stderr, "%s\n", OverBudgetMessage(set, outcome.Bank).c_str());
    if (options.Verbose) PrintLines(stdout, outcome.Written);
    std::fflush(stdout);
    if (!options.Quiet) std::fprintf(stderr, "%s\n", SetBuildSummary(set, outcome).c_str());
    return outcome.Succeeded() ? 0 : 1;
}
