#pragma once
#include <string>

namespace CLI {
class App;
}

struct TBuildOptions {
    std::string SetFile;
    unsigned Jobs = 0; // 0: one per core
    bool DryRun = false;
    bool Quiet = false;
    bool Verbose = false;
    bool ListOutputs = false;
    std::string Depfile; // empty: none
    std::string Stamp;   // empty: none
    std::string Json;    // empty: none
};

void AddBuildCommand(CLI::App& app, TBuildOptions& options);
// Exit status: 0 built, 1 a sound or the bank failed (or a source is missing),
// 2 a mistake in the set file or the command line.
int RunBuildCommand(const TBuildOptions& options);
