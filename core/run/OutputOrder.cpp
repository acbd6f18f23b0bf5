/*
 * Works out which earlier jobs each job has to wait for, in one pass over the batch in index
 * order. For each file key it remembers the last job that wrote it and the jobs that have read it
 * since, and looks both up before entering the current job, so a job does not come to depend on
 * itself.
 */
#include "core/run/OutputOrder.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "base/Paths.h"

std::vector<std::vector<std::size_t>> JobDependencies(const std::vector<std::string>& sources,
                                                      const std::vector<std::vector<std::string>>& outputs) {
    std::map<std::string, std::size_t> lastWriter;
    std::map<std::string, std::vector<std::size_t>> readersSinceWrite;
    std::vector<std::vector<std::size_t>> depends(sources.size());
    // If job 0 writes b, job 1 reads b and job 2 writes b, then job 1 waits for 0, and job 2 for
    // both 0 and 1.
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string read = FileKey(sources[i]);
        std::vector<std::string> writes;
        for (const std::string& output : outputs[i]) writes.push_back(FileKey(output));
        auto after = [&](std::size_t j) { depends[i].push_back(j); };
        if (auto it = lastWriter.find(read); it != lastWriter.end()) after(it->second);
        for (const std::string& w : writes) {
            if (auto it = lastWriter.find(w); it != lastWriter.end()) after(it->second);
            for (std::size_t reader : readersSinceWrite[w])
                if (reader != i) after(reader);
        }
        // One earlier job can be found through several files; sorting brings its repeats together
        // so that unique can drop them.
        std::sort(depends[i].begin(), depends[i].end());
        depends[i].erase(std::unique(depends[i].begin(), depends[i].end()), depends[i].end());
        readersSinceWrite[read].push_back(i);
        for (const std::string& w : writes) {
            lastWriter[w] = i;
            // Later writers wait for this job, which itself waits for these readers, so the
            // readers need not be listed again.
            readersSinceWrite[w].clear();
        }
    }
    return depends;
}
