#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>

// One status line on stderr while a batch runs: files done of total, then each
// running file with its percentage. It draws only when enabled (stderr is a
// terminal and the user did not ask for quiet); other output goes through
// Print, which takes the line away first and puts it back afterwards.
class TProgressDisplay {
public:
    TProgressDisplay(bool enabled, std::size_t total) : Enabled(enabled), Total(total) {}
    ~TProgressDisplay() { Clear(); }

    void Start(std::size_t job, const std::string& name);
    void Update(std::size_t job, int percent);
    void Finish(std::size_t job);
    // Runs write with the status line removed.
    void Print(const std::function<void()>& write);
    void Clear();

private:
    struct TRunning {
        std::string Name;
        int Percent = 0;
    };
    void Draw(bool force); // with Lock held
    void Erase();          // with Lock held

    const bool Enabled;
    const std::size_t Total;
    std::size_t Done = 0;
    std::map<std::size_t, TRunning> Running;
    std::mutex Lock;
    bool Shown = false;
    std::chrono::steady_clock::time_point LastDraw{};
};

// True when stderr is a terminal.
bool StderrIsTerminal();
