#include "cli/CliRunner.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#ifdef _WIN32
#include "base/Paths.h"
#else
#include <sys/wait.h>
#endif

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
    std::string text = path ? path : "";
#ifdef _WIN32
    for (char& c : text)
        if (c == '/') c = '\\';
#endif
    return text;
}

#ifdef _WIN32
// Double quotes as the C runtime splits a command line: backslashes are
// doubled in front of a quote (and of the closing one), quotes escaped. Inside
// them cmd takes & | < > ^ literally.
std::string Quoted(const std::string& argument) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}
#else
std::string Quoted(const std::string& argument) {
    std::string quoted = "'";
    for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
#endif

TCliRun RunCli(const std::string& folder, const std::string& args) {
    return RunShell(folder, Quoted(CliPath()) + " " + args);
}

TCliRun RunShell(const std::string& folder, const std::string& commandLine) {
    // The captures lie beside the folder, so that they never show in it.
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string out = base + ".cli-out";
    const std::string err = base + ".cli-err";
    TCliRun run;
#ifdef _WIN32
    // cmd.exe; the wide call so that non-ASCII names pass.
    const std::string command =
        "cd /d " + Quoted(folder) + " && " + commandLine + " >" + Quoted(out) + " 2>" + Quoted(err) + " <NUL";
    // Under Wine, with many programs starting at once, now and then cmd.exe
    // itself fails to start (-1 with errno set) or fails to start the program
    // (9009, "Can't recognize"): nothing ran, so the start is tried again;
    // what the program under test returned never is.
    constexpr int kNotStarted = 9009;
    for (int attempt = 0; attempt < 4; ++attempt) {
        errno = 0;
        run.Status = _wsystem(PathFromUtf8(command).c_str());
        if (!(run.Status == -1 && errno != 0) && run.Status != kNotStarted) break;
    }
#else
    const std::string command =
        "cd " + Quoted(folder) + " && " + commandLine + " >" + Quoted(out) + " 2>" + Quoted(err) + " </dev/null";
    const int raw = std::system(command.c_str());
    run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    run.Out = ReadText(out);
    run.Err = ReadText(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}

#ifdef _WIN32
bool HaveSox() { return false; }
#else
bool HaveSox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }
#endif
