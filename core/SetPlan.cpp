/*
 * Works out what a set's build would write and collects the problems that can be seen before
 * converting. PlanSoundSet claims the bank's files first, then plans each sound and claims its
 * outputs and name. Sources are compared with the claimed files only after that, since a later
 * sound may write over an earlier one's source. Problems are gathered, not thrown, and
 * SetProblemsExitStatus reduces them to one status.
 */
#include "core/SetPlan.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "audio/SourceReader.h"
#include "base/Paths.h"
#include "core/Messages.h"
#include "core/OutputNaming.h"
#include "core/JobPlan.h"
#include "writers/CArray.h"

namespace {

std::string WithExtension(const std::string& path, const std::string& extension) {
    const std::string name = FileNamePart(path);
    const std::size_t dot = name.rfind('.');
    return FolderPart(path) + (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + extension;
}

// The key a preparation problem is about, to point the user at it.
std::string PrepareProblemKey(const TPrepareOptions& prepare) {
    if (prepare.NormalizeDbfs && prepare.GainDb) return "gain";
    if (prepare.TrimDbfs && *prepare.TrimDbfs > 0) return "trim";
    // Written as a negation so that NaN, for which every comparison is false, is caught too.
    if (prepare.NormalizeDbfs && !(*prepare.NormalizeDbfs <= 0)) return "normalize";
    return prepare.GainDb ? "gain" : "trim";
}

void Malformed(TSetPlan& plan, int line, const std::string& key, const std::string& text) {
    plan.Problems.push_back({TSetProblemKind::Malformed, line, key, text});
}

} // namespace

TSetPlan PlanSoundSet(const TSoundSet& set) {
    TSetPlan plan;
    // The set's file name is part of the record's name, so sets with different file names can
    // share an output folder.
    plan.RecordPath = WithTrailingSeparator(set.OutputDirPath) + "." + FileNamePart(set.Path) + ".build-record";
    // Who writes or reads each file, to refuse two sounds on one output.
    std::map<std::string, std::string> files; // key -> whose file it is
    if (!set.BankPath.empty()) {
        plan.HeaderPath = WithExtension(set.BankPath, ".h");
        plan.IncludePath = WithExtension(set.BankPath, ".inc");
        for (const std::string& path : {set.BankPath, plan.HeaderPath, plan.IncludePath})
            files[FileKey(path)] = SetBankFileOwner(set.BankLine);
    }
    std::map<std::string, int> names; // name -> line of its sound
    for (const TSetSound& sound : set.Sounds) {
        const TConversionSettings settings = SoundSettings(set, sound);
        TSoundPlan sp{PlanJob(settings, sound.SourcePath), sound.Name, settings};
        // A name made from the binary goes through the same duplicate check below as one given in
        // the set.
        if (sp.Name.empty()) sp.Name = CIdentifierFromName(FileNamePart(sp.Job.BinaryPath()));
        const int nameLine = sound.NameLine ? sound.NameLine : sound.Line;

        if (settings.Preparation.Enabled)
            if (const auto problem = PrepareOptionsProblem(settings.Preparation))
                Malformed(plan, sound.Line, PrepareProblemKey(settings.Preparation), PrepareOptionsText(*problem));
        // emplace leaves an existing entry alone, so a third sound of the same name is also
        // reported against the first.
        if (const auto [at, fresh] = names.emplace(sp.Name, sound.Line); !fresh)
            Malformed(plan, nameLine, "name", SetNameTakenText(sp.Name, at->second));
        if (const auto problem = OutputNameProblem(sp.Job)) Malformed(plan, sound.Line, "source", problem->Text);
        for (const TPlannedOutput& output : sp.Job.Outputs) {
            const auto [at, fresh] = files.emplace(FileKey(output.Path), SetSoundOutputOwner(sound.Line));
            if (!fresh) { // once: its other outputs clash as well
                Malformed(plan, sound.Line, "source", SetOutputTakenText(output.Path, at->second));
                break;
            }
        }
        // A missing source has its own kind because it weighs less than a malformed set in the
        // exit status.
        if (!sound.SourcePath.empty() && !CanOpenSource(sound.SourcePath))
            plan.Problems.push_back(
                {TSetProblemKind::MissingSource, sound.SourceLine, "source", CantFindMessage(sound.SourcePath)});
        // The sound is added even when it has problems, so plan.Sounds keeps the same indexes as
        // set.Sounds.
        plan.Sounds.push_back(std::move(sp));
    }
    // A sound's source overwritten by another sound's output.
    for (std::size_t i = 0; i < set.Sounds.size(); ++i)
        if (const auto it = files.find(FileKey(set.Sounds[i].SourcePath)); it != files.end())
            Malformed(plan, set.Sounds[i].SourceLine, "source", SetSourceTakenText(it->second));
    // A folder that does not exist yet is no problem; only something else already at that path is.
    if (!set.OutputDirPath.empty()) {
        std::error_code error;
        const std::filesystem::path dir = PathFromUtf8(set.OutputDirPath);
        if (std::filesystem::exists(dir, error) && !std::filesystem::is_directory(dir, error))
            Malformed(plan, set.OutputDirLine, "output-dir", SetNotAFolderText(set.OutputDir));
    }
    // The checks run in several passes, so problems are put in line order here; those on the same
    // line stay in the order found.
    std::stable_sort(plan.Problems.begin(), plan.Problems.end(),
                     [](const TSetProblem& a, const TSetProblem& b) { return a.Line < b.Line; });
    return plan;
}

// The worst problem decides: 0 for none, 1 when sources are merely missing, 2 as soon as one is
// malformed.
int SetProblemsExitStatus(const std::vector<TSetProblem>& problems) {
    int status = 0;
    for (const TSetProblem& problem : problems)
        status = std::max(status, problem.Kind == TSetProblemKind::Malformed ? 2 : 1);
    return status;
}
