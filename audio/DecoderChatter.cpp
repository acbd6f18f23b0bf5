/*
 * Points descriptor 2 at a scratch file while a capture lives, hands back what landed there, and
 * splits such text into lines. Captures and stderr turns share one mutex, locked in each
 * constructor and unlocked in the destructor, so a thread must not hold two of them at once.
 */
#include "audio/DecoderChatter.h"

#include <mutex>

#include "base/ScratchFile.h"

#ifdef _WIN32
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define close _close
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

// stderr is the process's; two captures at once would take each other's text.
std::mutex& CaptureLock() {
    static std::mutex lock;
    return lock;
}

constexpr std::size_t kMostKept = 4096; // chatter beyond this says nothing new

} // namespace

TDecoderChatter::TDecoderChatter() {
    CaptureLock().lock();
    // Text still buffered belongs to the real stderr, so it goes out before the descriptor
    // changes.
    std::fflush(stderr);
    Capture = OpenScratchStream();
    // From here on a failure leaves stderr as it was and Text() empty, yet the lock stays held
    // until the destructor.
    if (!Capture) return;
    SavedStderr = dup(2);
    if (SavedStderr < 0 || dup2(fileno(Capture), 2) < 0) {
        if (SavedStderr >= 0) close(SavedStderr);
        SavedStderr = -1;
        std::fclose(Capture);
        Capture = nullptr;
    }
}

std::string TDecoderChatter::Text() {
    if (!Capture) return std::string();
    std::fflush(stderr);
    std::string text(kMostKept, '\0');
    std::rewind(Capture);
    text.resize(std::fread(text.data(), 1, kMostKept, Capture));
    // Descriptor 2 shares this file's offset; later chatter must land after what was read, not
    // over it.
    std::fseek(Capture, 0, SEEK_END);
    return text;
}

TStderrTurn::TStderrTurn() { CaptureLock().lock(); }

TStderrTurn::~TStderrTurn() {
    std::fflush(stderr);
    CaptureLock().unlock();
}

TDecoderChatter::~TDecoderChatter() {
    if (Capture) {
        std::fflush(stderr);
        dup2(SavedStderr, 2);
        close(SavedStderr);
        std::fclose(Capture);
    }
    CaptureLock().unlock();
}

TChatterLines SplitChatter(const std::string& chatter) {
    TChatterLines out;
    std::size_t at = 0;
    while (at < chatter.size()) {
        std::size_t end = chatter.find('\n', at);
        if (end == std::string::npos) end = chatter.size();
        std::string line = chatter.substr(at, end - at);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) {
            if (out.Count == 0) out.First = line;
            ++out.Count;
        }
        // An unterminated last line puts this past the size, which ends the loop. "a\n\nb" gives
        // First "a" and Count 2.
        at = end + 1;
    }
    return out;
}
