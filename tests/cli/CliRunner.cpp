#include "cli/CliRunner.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <sys/wait.h>

#include "support/TestFiles.h"

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace

std::vector<std::string> TCliRun::ErrLines() const { return SplitLines(Err); }
std::vector<std::string> TCliRun::OutLines() const { return SplitLines(Out); }

std::string CliPath() {
    const char* path = std::getenv("ZOVIRAVA_CLI");
    return path ? path : "";
}

std::string Quoted(const std::string& argument) {
    std::string quoted = "'";
    for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

TCliRun RunCli(const std::string& folder, const std::string& args) {
    return RunShell(folder, Quoted(CliPath()) + " " + args);
}

TCliRun RunShell(const std::string& folder, const std::string& commandLine) {
    // The captures lie beside the folder, so that they never show in it.
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string out = base + ".cli-out";
    const std::string err = base + ".cli-err";
    const std::string command =
        "cd " + Quoted(folder) + " && " + commandLine + " >" + Quoted(out) + " 2>" + Quoted(err) + " </dev/null";
    const int raw = std::system(command.c_str());
    TCliRun run;
    run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.Out = ReadText(out);
    run.Err = ReadText(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}

bool HaveSox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }
