#pragma once
#include <string>
#include <vector>

// Runs the built zovirava-cli (path in ZOVIRAVA_CLI) in a folder, with its
// output captured.
struct TCliRun {
    int Status = -1;
    std::string Out;
    std::string Err;
    std::vector<std::string> ErrLines() const;
    std::vector<std::string> OutLines() const;
};

// Empty when ZOVIRAVA_CLI is not set.
std::string CliPath();
// Quotes one argument for the shell.
std::string Quoted(const std::string& argument);
// args are put after the program's name as they stand (quote them with Quoted).
TCliRun RunCli(const std::string& folder, const std::string& args);
// Any shell command line, run and captured the same way.
TCliRun RunShell(const std::string& folder, const std::string& commandLine);
bool HaveSox();
