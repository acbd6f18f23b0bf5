#pragma once
#include <string>

namespace CLI {
class App;
}

struct TCompareOptions {
    std::string Source;  // A: the original
    std::string Decoded; // B: what the chip plays
    int Resolution = 9;  // scale both are loaded in, as a run of this resolution would
};

void AddCompareCommand(CLI::App& app, TCompareOptions& options);
// Exit status: 0 compared, 1 a file could not be loaded or holds no samples.
int RunCompareCommand(const TCompareOptions& options);
