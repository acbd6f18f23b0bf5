#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/SoundOptions.h"

namespace CLI {
class App;
}

struct TConvertOptions {
    std::vector<std::string> Files;
    std::string OutputDir;
    bool HasOutputDir = false;
    bool DryRun = false;
    bool Report = false;
    bool Quiet = false;
    bool Verbose = false;
    unsigned Jobs = 0; // 0: one per core
    // The conversion options given (the option table's rows), as a set would
    // give them; filled once the command line is parsed.
    TSoundOptions Given;

    // The parser's own variables behind Given: each collector puts its value
    // into Given and says whether the option was given.
    std::vector<std::function<bool()>> Collectors;
    // The level options by flag, whose value may be left out (SettleConvertArguments).
    std::map<std::string, std::shared_ptr<std::optional<std::string>>> Levels;
};

void AddConvertCommand(CLI::App& app, TConvertOptions& options);
// Before parsing: a level option given bare (--normalize song.wav) takes
// its default level and leaves the next argument a source.
void SettleConvertArguments(std::vector<std::string>& args, TConvertOptions& options);
// Exit status: 0 all converted, 1 some file failed, 2 usage error.
int RunConvertCommand(const TConvertOptions& options);
