/*
 * Keeps a single status line on stderr in step with the running jobs. Start, Update and Finish
 * change Running and Done under Lock and then call Draw, while Print takes the line away around
 * other output. Shown records whether a line is on the screen, so Erase writes nothing when there
 * is none.
 */
#include "cli/ProgressDisplay.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "audio/DecoderChatter.h"
#include "cli/TerminalText.h"

namespace {

std::size_t TerminalWidth() {
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) && info.dwSize.X > 0)
        return static_cast<std::size_t>(info.dwSize.X);
#else
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#endif
    // Used when the width cannot be asked for or comes back as zero.
    return 80;
}

} // namespace

bool StderrIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

void TProgressDisplay::Start(std::size_t job, const std::string& name) {
    if (!Enabled) return;
    std::lock_guard lock(Lock);
    Running[job] = TRunning{EscapeControls(name), 0}; // the line is drawn as it is
    Draw(true);
}

void TProgressDisplay::Update(std::size_t job, int percent) {
    if (!Enabled) return;
    std::lock_guard lock(Lock);
    auto it = Running.find(job);
    // A job not started or already finished is ignored, and an unchanged percentage costs no
    // redraw.
    if (it == Running.end() || it->second.Percent == percent) return;
    it->second.Percent = percent;
    Draw(false);
}

void TProgressDisplay::Finish(std::size_t job) {
    if (!Enabled) return;
    std::lock_guard lock(Lock);
    Running.erase(job);
    ++Done;
    Draw(true);
}

// The callback runs even when the display is disabled. It runs with Lock held, so it must not call
// this object's methods: the mutex is not recursive.
void TProgressDisplay::Print(const std::function<void()>& write) {
    // Another file's decoder may have stderr captured just now.
    const TStderrTurn turn;
    std::lock_guard lock(Lock);
    if (Enabled) Erase();
    write();
    // Both streams are flushed before the redraw, or buffered text could come out after the status
    // line.
    std::fflush(stdout);
    std::fflush(stderr);
    if (Enabled) Draw(true);
}

void TProgressDisplay::Clear() {
    if (!Enabled) return;
    std::lock_guard lock(Lock);
    Erase();
}

void TProgressDisplay::Erase() {
    if (!Shown) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    Shown = false;
}

void TProgressDisplay::Draw(bool force) {
    // A terminal cannot show more than a few updates a second anyway.
    const auto now = std::chrono::steady_clock::now();
    // An update within 100 ms of the last draw is kept in Running and appears with the next one;
    // forced draws ignore the limit.
    if (!force && Shown && now - LastDraw < std::chrono::milliseconds(100)) return;
    LastDraw = now;
    // Appended piece by piece: GCC 12 at -O3 warns falsely on "literal" + string.
    std::string line = "[";
    line += std::to_string(Done);
    line += '/';
    line += std::to_string(Total);
    line += ']';
    for (const auto& [job, running] : Running) line += " " + running.Name + " " + std::to_string(running.Percent) + "%";
    const std::size_t width = TerminalWidth();
    // Stays one short of the width, 79 at 80 columns: a wrapped line could not be erased, as "\r"
    // returns only to the start of its last row.
    if (width > 1 && line.size() > width - 1) line.resize(width - 1);
    std::fputs("\r\033[K", stderr);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    Shown = true;
}
