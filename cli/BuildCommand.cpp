/*
 * Registers the build subcommand and runs it: a set file is loaded and planned, the sounds that
 * are due are converted, the bank is built and the outcome is reported. AddBuildCommand ties the
 * command line to the TBuildOptions that RunBuildCommand later reads. Each stage of the run gates
 * the next: nothing is written while the set file or its plan has problems, and the manifest and
 * the stamp come only after a successful build. Paths go to standard output; problems, progress
 * and summaries go to standard error.
 */
#include "cli/BuildCommand.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "base/OutputFile.h"
#include "base/Paths.h"
#include "base/ProgramPath.h"
#include "cli/Interrupt.h"
#include "cli/ProgressDisplay.h"
#include "core/ConversionOptions.h"
#include "core/Messages.h"
#include "core/SetBuild.h"
#include "core/SetHooks.h"
#include "core/SetManifest.h"
#include "core/SetPlan.h"

namespace {

// The # of each key's comment stands after 27 characters, which SetFileDefaultsHelp reproduces
// with its two-space indent and kColumn. The text ends in a line break, so the one added in the
// footer leaves a blank line before [defaults].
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
  bank-size = 16384        # optional: fixed-size banks; every sound whole inside
                           # one bank, each bank padded to this size; the indexes
                           # add NAME_BANK, NAME_OFFSET (within the bank) and
                           # BANK_COUNT, and BANK_SIZE is one bank's size
  placement = "pack"       # with bank-size: "order" (default: the set's order,
                           # the next bank when a sound does not fit) or "pack"
                           # (the fewest banks)
  banks = 4                # with bank-size: the most banks the set may take
  bank-files = "each"      # with bank-size: "image" (default) or "each": a file
                           # per bank as well (bank_0.bin, bank_1.bin, ...)
)";

// After the [defaults] lines: the keys they may hold, from the option table.
constexpr const char* kSetFileSounds = R"(  [[sound]]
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
For build systems: --list-outputs, --depfile and --stamp; a CMake module
(zovirava_add_sound_set) and a make fragment come with the tool.
Exit status: 0 built, 1 a sound or the bank failed or a source is missing,
2 a mistake in the set file.)";

// The [defaults] example with the options a sound may have in the comments
// beside it, wrapped into their column.
std::string SetFileDefaultsHelp() {
    // Both lists are gathered from the option table, so an option added there for sounds turns up
    // in the help without a change here. Options with levels are told apart by the type of their
    // row.
    std::string levels;
    std::string keys;
    ForEachConversionOption([&](const auto& row) {
        if (row.Info.Place != TOptionPlace::Sound) return;
        keys += (keys.empty() ? "" : ", ") + std::string(row.Info.Key);
        if (std::is_same_v<std::decay_t<decltype(row)>, TOptionRow<TLevelOption>>)
            levels += (levels.empty() ? "" : " and ") + std::string(row.Info.Key);
    });
    const std::string comment = "convert's options by their long names: " + keys + " (" + levels + ": true or a level)";
    const char* const examples[] = {"[defaults]", "resolution = 9", "mode = \"fast\""};
    constexpr std::size_t kColumn = 25, kWidth = 50;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < comment.size();) {
        std::size_t end = comment.size();
        if (end - at > kWidth) {
            // Breaks at the last space that leaves at most 50 characters: from 0, a space at index
            // 50 gives a full line and the next one starts at 51. A word too long for that runs on
            // to the next space instead.
            end = comment.rfind(' ', at + kWidth);
            if (end == std::string::npos || end <= at) end = comment.find(' ', at + kWidth);
        }
        lines.push_back(comment.substr(at, end - at));
        at = end == comment.size() ? end : end + 1;
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string example = i < std::size(examples) ? examples[i] : "";
        example.resize(kColumn, ' ');
        text += "  " + example + "# " + lines[i] + "\n";
    }
    return text;
}

void PrintLines(std::FILE* stream, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::fputs(line.c_str(), stream);
        std::fputc('\n', stream);
    }
}

// Success means that Commit went through too, not just the write. A failure is already reported on
// standard error when false comes back, so callers only turn it into exit status 1.
bool WriteWhole(const std::string& path, const std::string& text) {
    TOutputFile file;
    if (!file.Create(path)) {
        std::fprintf(stderr, "%s\n", EscapeControls(CantCreateMessage(path)).c_str());
        return false;
    }
    if (!file.Write(text.data(), text.size()) || !file.Commit()) {
        std::fprintf(stderr, "%s\n", EscapeControls(WriteFailedMessage(path)).c_str());
        return false;
    }
    return true;
}

// The stamp goes in front of the outputs when there is one. The tool's own path counts among the
// inputs, so a rebuilt tool makes the targets out of date as a changed source does.
bool WriteDepfile(const TBuildOptions& options, const TSoundSet& set, const TSetPlan& plan) {
    std::vector<std::string> targets = SetOutputs(set, plan);
    if (!options.Stamp.empty()) targets.insert(targets.begin(), options.Stamp);
    return WriteWhole(options.Depfile, FormatDepfile(targets, SetInputs(set, plan, ProgramPath())));
}

} // namespace

// CLI11 keeps references to the fields of options and fills them while parsing, so options must
// outlive the parse. quiet and list are kept because the options that exclude them are declared
// after them.
void AddBuildCommand(CLI::App& app, TBuildOptions& options) {
    CLI::App* build = app.add_subcommand(
        "build", "Build a sound set: convert what changed, then the bank with its C and assembler indexes");
    build->add_option("SET", options.SetFile, "The set file (.toml)")->required();
    // The range applies to a typed value only: the default 0, one per core, stays valid but can't
    // be given by hand.
    build->add_option("-j,--jobs", options.Jobs, "Sounds converted at once (default: number of cores)")
        ->check(CLI::Range(1u, 1024u));
    build->add_flag("--dry-run", options.DryRun,
                    "Print the outputs of the sounds that would be converted, write nothing");
    CLI::Option* quiet = build->add_flag("-q,--quiet", options.Quiet, "No progress, no summary");
    build->add_flag("-v,--verbose", options.Verbose, "List every file written and each sound's quality figures")
        ->excludes(quiet);
    // Excluded by the three options that name a file to write. --dry-run has no such exclusion;
    // RunBuildCommand skips those files itself.
    CLI::Option* list = build->add_flag("--list-outputs", options.ListOutputs,
                                        "Print every file the build writes, one a line, and write nothing");
    build
        ->add_option("--depfile", options.Depfile,
                     "Write a make-style dependency file: every output depends on the set file, every source "
                     "and the tool")
        ->excludes(list);
    build
        ->add_option("--stamp", options.Stamp,
                     "Touch this file after every successful build and name it in the dependency file beside "
                     "the outputs: a target for make and Ninja that changes when the build ran")
        ->excludes(list);
    build
        ->add_option("--json", options.Json,
                     "After a successful build, write a manifest: every sound with its source's hash, options, "
                     "place in the bank and quality figures, and every bank's use")
        ->excludes(list);
    build->footer(std::string(kSetFileHelp) + "\n" + SetFileDefaultsHelp() + kSetFileSounds);
}

int RunBuildCommand(const TBuildOptions& options) {
    const TSetParse parse = LoadSoundSet(options.SetFile);
    std::vector<TSetProblem> problems = parse.Problems;
    TSetPlan plan;
    // A set with problems isn't planned, so one run shows either the mistakes found while loading
    // or those found while planning, never both.
    if (problems.empty()) {
        plan = PlanSoundSet(parse.Set);
        problems = plan.Problems;
    }
    for (const TSetProblem& problem : problems)
        std::fprintf(stderr, "%s\n", SetProblemLine(options.SetFile, problem).c_str());
    if (!problems.empty()) return SetProblemsExitStatus(problems);
    const TSoundSet& set = parse.Set;

    // Answers from the plan alone, before FindSetWork, so outputs that are up to date are listed
    // too.
    if (options.ListOutputs) {
        for (const std::string& output : SetOutputs(set, plan)) std::printf("%s\n", EscapeControls(output).c_str());
        std::fflush(stdout);
        return 0;
    }
    // Written first: the build system needs it however the build ends.
    if (!options.Depfile.empty() && !options.DryRun && !WriteDepfile(options, set, plan)) return 1;

    // The dry run and the build share this result, so what the first prints is what the second is
    // handed to convert. Due holds indexes into plan.Sounds.
    const TSetWork work = FindSetWork(plan);
    if (options.DryRun) {
        for (const std::size_t i : work.Due)
            for (const TPlannedOutput& output : plan.Sounds[i].Job.Outputs)
                std::printf("%s\n", EscapeControls(output.Path).c_str());
        std::fflush(stdout);
        if (!options.Quiet) std::fprintf(stderr, "%s\n", SetDueLine(work.Due.size(), work.UpToDate).c_str());
        return 0;
    }

    // Counts only the due sounds: with 10 in the set and 3 due, the total is 3. It is declared
    // before the hooks, which hold it by reference and are used while BuildSoundSet runs.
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
    // Unlike the problems above, bank failures and a missed budget don't return at once: the
    // summary, and with --verbose the files written, are still reported, and Succeeded() decides
    // the status below.
    PrintLines(stderr, outcome.Bank.Failures);
    if (outcome.Bank.OverBudget) std::fprintf(stderr, "%s\n", OverBudgetMessage(set, outcome.Bank).c_str());
    if (options.Verbose) PrintLines(stdout, outcome.Written);
    std::fflush(stdout);
    // Beside the summary: the files written stay alone on the standard output.
    if (options.Verbose)
        for (std::size_t i = 0; i < plan.Sounds.size() && i < outcome.Quality.size(); ++i)
            if (outcome.Quality[i])
                std::fprintf(stderr, "%s\n",
                             EscapeControls(SoundQualityLine(plan.Sounds[i].Name, *outcome.Quality[i])).c_str());
    if (!options.Quiet) std::fprintf(stderr, "%s\n", SetBuildSummary(set, outcome).c_str());
    if (!outcome.Succeeded()) return 1;
    // The manifest comes before the stamp: if it can't be written, the stamp keeps its old time
    // and doesn't announce a finished build.
    if (!options.Json.empty() && !WriteWhole(options.Json, FormatSetManifest(set, plan, outcome))) return 1;
    // Its time is what tells the build system that the set was built.
    if (!options.Stamp.empty() && !WriteWhole(options.Stamp, "")) return 1;
    return 0;
}
