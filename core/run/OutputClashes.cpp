/*
 * Finds, before anything is written, where the jobs of a run would get in one another's way: an
 * output that replaces a source, C headers that define the same name, and outputs that share a
 * file. Files are compared by FileKey rather than by the path as given, so two spellings of one
 * file meet. The first two checks give failures that refuse a job; the third reports pairs of jobs
 * and refuses nothing.
 */
#include "core/run/OutputClashes.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "base/Paths.h"
#include "core/messages/Messages.h"
#include "writers/CArray.h"

TRunSources::TRunSources(const std::vector<std::string>& sourcePaths) {
    for (const std::string& path : sourcePaths) Keys.emplace_back(FileKey(path), path);
    // OverwriteProblem searches by bisection and depends on this order.
    std::sort(Keys.begin(), Keys.end());
}

std::optional<TFailure> TRunSources::OverwriteProblem(const TConversionJob& job) const {
    for (const TPlannedOutput& output : job.Outputs) {
        const std::string key = FileKey(output.Path);
        // An empty path sorts before any other, so the search lands on the first source with this
        // key, if there is one.
        const auto at = std::lower_bound(Keys.begin(), Keys.end(), std::make_pair(key, std::string()));
        if (at == Keys.end() || at->first != key) continue;
        return TFailure{TFailureKind::NameRefused, job.SourcePath,
                        ReplacesSourceMessage(job.SourcePath, output.Kind, output.Path, at->second)};
    }
    return std::nullopt;
}

std::vector<std::pair<std::size_t, TFailure>> CArrayNameProblems(const std::vector<TConversionJob>& jobs) {
    std::vector<std::pair<std::size_t, TFailure>> problems;
    std::map<std::string, std::pair<std::string, std::size_t>> defined; // name -> (header key, job)
    // Jobs are taken in order, and the names of accepted headers are gathered as they pass.
    // Headers x.h in two different folders give the same identifier, so the second job is refused.
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const TConversionJob& job = jobs[i];
        const std::string& header = job.PathOf(TOutputKind::CArray);
        // A job without a C header defines no names.
        if (header.empty()) continue;
        const std::string key = FileKey(header);
        const std::string id = CIdentifierFromName(FileNamePart(header));
        const std::string names[] = {id, CIncludeGuard(id), CLengthMacro(id)};
        std::optional<TFailure> clash;
        for (const std::string& name : names) {
            const auto at = defined.find(name);
            // The same header written twice is the later-wins case, not a clash.
            if (at == defined.end() || at->second.first == key) continue;
            const TConversionJob& other = jobs[at->second.second];
            clash = TFailure{TFailureKind::NameRefused, job.SourcePath,
                             CNameClashMessage(job.SourcePath, header, name, other.PathOf(TOutputKind::CArray),
                                               other.SourcePath)};
            break;
        }
        if (clash) {
            // A refused job leaves its names out of the map, since its header will not be written;
            // later jobs are compared with accepted ones.
            problems.emplace_back(i, *clash);
            continue;
        }
        for (const std::string& name : names) defined[name] = {key, i};
    }
    return problems;
}

// Each job is paired with the last earlier writer of a file, not with all of them: if jobs 0, 1
// and 2 write the same file, the pairs are 0 with 1 and 1 with 2.
std::vector<TSharedOutputs> FindSharedOutputs(const std::vector<TConversionJob>& jobs) {
    std::vector<TSharedOutputs> shared;
    std::map<std::string, std::size_t> lastWriter; // file key -> the last job writing it
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        std::vector<std::size_t> reported;
        for (const TPlannedOutput& output : jobs[i].Outputs) {
            auto [at, fresh] = lastWriter.try_emplace(FileKey(output.Path), i);
            if (fresh) continue;
            const std::size_t earlier = at->second;
            at->second = i;
            // A job that lists one file twice meets itself here, and a pair that shares several
            // files is reported for the first of them.
            if (earlier == i || std::find(reported.begin(), reported.end(), earlier) != reported.end()) continue;
            reported.push_back(earlier);
            shared.push_back({earlier, i, output.Path});
        }
    }
    return shared;
}
