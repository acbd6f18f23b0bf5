#pragma once
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

struct TConvertOptions {
    std::vector<std::string> Files;
    std::string Format = "adpcm";
    int Resolution = 8;
    std::string Mode = "normal";
    std::string OutputDir;
    bool HasOutputDir = false;
    bool NoListing = false;
    std::string ListingSyntax = "db";
    bool Preview = false;
    bool DryRun = false;
    bool Report = false;
    bool Quiet = false;
    bool Verbose = false;
    unsigned Jobs = 0; // 0: one per core
    bool CArray = false;
    // Preparation; any of these asks for it.
    bool Prepare = false;
    unsigned Rate = 0;
    bool Mono = false;
    std::optional<std::string> Normalize; // empty text: the default level
    std::optional<double> Gain;
    bool Dc = false;
    std::optional<std::string> Trim; // empty text: the default level
    bool Dither = false;
};

void AddConvertCommand(CLI::App& app, TConvertOptions& options);
// Exit status: 0 all converted, 1 some file failed, 2 usage error.
int RunConvertCommand(const TConvertOptions& options);
