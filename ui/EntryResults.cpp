/*
 * Records what happens to each entry of a conversion run and turns it into statuses and a line of
 * summary. Begin sets up one track per entry id; TakenUp then makes an entry current, Message
 * attaches text to the current one, and Converted stores a result under its id. Finish derives the
 * statuses without changing the tracks, and RunSummary counts them. Ids that Begin was not given
 * are ignored throughout.
 */
#include "ui/EntryResults.h"

namespace {

std::string FileNameOf(const std::string& path) {
    // Both separators count: "a/b\c.wav" gives "c.wav".
    const std::size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

// What an output that failed is, from its file's extension.
std::string OutputWord(const std::string& path) {
    // The text after the last dot picks the word: "out/x.asm" gives "listing", while "out/x.bin"
    // matches none and gives "x.bin".
    const std::size_t dot = path.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    if (extension == "asm") return "listing";
    if (extension == "h") return "C header";
    if (extension == "wav") return "preview";
    return FileNameOf(path);
}

std::string Joined(const std::string& head, const std::vector<std::string>& lines) {
    std::string text = head;
    for (const std::string& line : lines) text += "\n" + line;
    return text;
}

} // namespace

// Starts afresh and drops the tracks of the run before. Names are matched to entries by position;
// an entry beyond the end of the names gets an empty one.
void TRunTally::Begin(const std::vector<std::pair<std::uint64_t, bool>>& entriesChecked,
                      const std::vector<std::string>& names) {
    Tracks.clear();
    Current = 0;
    Running = true;
    for (std::size_t i = 0; i < entriesChecked.size(); ++i) {
        TTrack& track = Tracks[entriesChecked[i].first];
        track.Checked = entriesChecked[i].second;
        track.Name = i < names.size() ? names[i] : std::string();
    }
}

void TRunTally::TakenUp(std::uint64_t id) {
    if (!Running) return;
    const auto at = Tracks.find(id);
    if (at == Tracks.end()) return; // added during the run: the run leaves it alone
    at->second.Taken = true;
    Current = id;
}

void TRunTally::Message(const std::string& text) {
    if (!Running) return;
    // A message belongs to the entry taken up last. One that matches no track, such as a message
    // before the first TakenUp, is dropped.
    const auto at = Tracks.find(Current);
    if (at != Tracks.end()) at->second.Messages.push_back(text);
}

void TRunTally::Converted(std::uint64_t id, const TConversionResult& result, std::optional<TSignalStats> stats) {
    const auto at = Tracks.find(id);
    if (at == Tracks.end()) return;
    TConversionResult kept = result;
    // The samples are not needed for a status; keeping them would hold every converted entry's
    // audio until the next Begin.
    kept.WorkSamples.clear();
    kept.PlayedSamples.clear();
    at->second.Result = std::move(kept);
    at->second.Stats = stats;
}

// The first matching case decides, so the order matters: Result is read only after the test that
// it exists, and a cancelled result counts as stopped before its outputs are looked at.
std::map<std::uint64_t, TEntryStatus> TRunTally::Finish() const {
    std::map<std::uint64_t, TEntryStatus> statuses;
    bool unreached = false;
    for (const auto& [id, track] : Tracks) {
        TEntryStatus status;
        if (!track.Checked) {
            status = {TEntryState::Skipped, track.Name, "skipped", track.Name + ": not checked", std::nullopt, 0};
        } else if (!track.Taken) {
            status = {TEntryState::NotReached, track.Name, "not reached", track.Name + ": the run ended before it",
                      std::nullopt, 0};
            unreached = true;
        } else if (!track.Result) {
            // Failed before converting: the messages say why.
            status = {TEntryState::Failed, track.Name, "failed",
                      track.Messages.empty() ? track.Name + ": not converted" : Joined(track.Name, track.Messages),
                      std::nullopt, 0};
        } else if (track.Result->Cancelled) {
            status = {TEntryState::Stopped, track.Name, "stopped", track.Name + ": stopped, nothing written",
                      std::nullopt, 0};
        } else if (const TWrittenOutput* binary = track.Result->Output(TOutputKind::Binary)) {
            // The binary alone makes an entry converted. If only the listing failed, the text
            // reads "converted, listing not written" and the tooltip gains the reason.
            status = {TEntryState::Converted, track.Name, "converted", track.Name, track.Stats, binary->Size};
            for (const TFailure& failure : track.Result->Failures) {
                status.Text += ", " + OutputWord(failure.Path) + " not written";
                status.Tooltip += "\n" + failure.Text;
            }
            status.Warnings = track.Result->Warnings;
            if (!status.Warnings.empty()) status.Text += status.Warnings.size() == 1 ? ", with a warning" : ", with warnings";
            for (const std::string& warning : status.Warnings) status.Tooltip += "\nwarning: " + warning;
        } else {
            // The result's own failures explain the state best; the run's messages stand in when
            // it lists none.
            std::vector<std::string> texts;
            for (const TFailure& failure : track.Result->Failures) texts.push_back(failure.Text);
            status = {TEntryState::Failed, track.Name, "failed",
                      Joined(track.Name, texts.empty() ? track.Messages : texts), std::nullopt, 0};
        }
        statuses[id] = status;
    }
    // A run that left checked entries behind ended at the last one it took up.
    if (const auto last = statuses.find(Current); unreached && last != statuses.end())
        last->second.EndedRun = true;
    return statuses;
}

std::string RunSummary(const std::map<std::uint64_t, TEntryStatus>& statuses) {
    // Indexed by the numeric value of TEntryState, so those values must stay within 0 to 4; a
    // further state needs a larger array.
    std::size_t counts[5] = {};
    std::string endedAt;
    std::size_t warned = 0;
    for (const auto& [id, status] : statuses) {
        ++counts[static_cast<int>(status.State)];
        if (!status.Warnings.empty()) ++warned;
        if (status.EndedRun) endedAt = status.Name;
    }
    const auto count = [&](TEntryState state) { return counts[static_cast<int>(state)]; };
    // Converted and failed are shown even at zero, the other states only when they occur: "3
    // converted (1 with warnings), 1 failed, 2 skipped". An empty map gives "0 converted, 0
    // failed".
    std::string text = std::to_string(count(TEntryState::Converted)) + " converted" +
                       (warned ? " (" + std::to_string(warned) + " with warnings)" : std::string()) + ", " +
                       std::to_string(count(TEntryState::Failed)) + " failed";
    const std::pair<TEntryState, const char*> others[] = {
        {TEntryState::Stopped, " stopped"}, {TEntryState::NotReached, " not reached"}, {TEntryState::Skipped, " skipped"}};
    for (const auto& [state, word] : others)
        if (count(state)) text += ", " + std::to_string(count(state)) + word;
    if (!endedAt.empty()) text += "; the run ended at " + endedAt;
    return text;
}
