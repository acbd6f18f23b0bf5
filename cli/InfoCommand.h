#pragma once
#include <string>
#include <vector>

namespace CLI {
class App;
}

struct TInfoOptions {
    std::vector<std::string> Files;
};

void AddInfoCommand(CLI::App& app, TInfoOptions& options);
// Exit status: 0 when every file was read, 1 otherwise.
int RunInfoCommand(const TInfoOptions& options);
