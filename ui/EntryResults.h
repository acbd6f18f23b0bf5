#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/conversion/ConversionJob.h"
#include "core/conversion/SignalStats.h"

// Skipped: not checked; NotReached: checked, but the run ended before it.
enum class TEntryState { Converted, Failed, Stopped, NotReached, Skipped };

// What a run did to one playlist entry.
struct TEntryStatus {
    TEntryState State = TEntryState::Skipped;
    std::string Name;
    std::string Text;    // "converted", "converted, listing not written", "failed", "stopped", "not reached", "skipped"
    std::string Tooltip; // the file's name and the messages shown for it, or the reason
    std::optional<TSignalStats> Stats;
    std::uint64_t OutputBytes = 0; // the binary written
    bool EndedRun = false;         // the run ended at this entry, before others it meant to convert
    std::vector<std::string> Warnings{}; // converted, with a loss worth saying (each names the file)
};

// Follows a run from the window's side: which entries it meant to convert,
// which it took up, what it said meanwhile and which results came back. An
// entry that fails before it is converted (source missing, stream not
// creatable) gets no result, only messages; those it never reached are
// "not reached", the unchecked ones skipped.
class TRunTally {
public:
    // The checked entries present when the run starts, and all the others.
    void Begin(const std::vector<std::pair<std::uint64_t, bool>>& entriesChecked,
               const std::vector<std::string>& names);
    void TakenUp(std::uint64_t id);
    void Message(const std::string& text);
    void Converted(std::uint64_t id, const TConversionResult& result, std::optional<TSignalStats> stats);
    // The status of every entry seen at Begin.
    std::map<std::uint64_t, TEntryStatus> Finish() const;
    bool Active() const { return Running; }
    void End() { Running = false; }

private:
    struct TTrack {
        std::string Name;
        bool Checked = false;
        bool Taken = false;
        std::vector<std::string> Messages;
        std::optional<TConversionResult> Result;
        std::optional<TSignalStats> Stats;
    };
    std::map<std::uint64_t, TTrack> Tracks;
    std::uint64_t Current = 0;
    bool Running = false;
};

// "7 converted, 1 failed", with the stopped, not reached and skipped ones
// when there are any, those converted with warnings, and the entry at which
// the run ended early.
std::string RunSummary(const std::map<std::uint64_t, TEntryStatus>& statuses);
