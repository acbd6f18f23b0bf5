#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/run/ConversionHost.h"
#include "core/conversion/ConversionJob.h"
#include "core/options/ConversionSettings.h"
#include "core/run/Playlist.h"

// A host that records every call as one line of text ("ShowMessage: ...",
// "SetProgress: 50", "SelectEntry: a.wav", ...), and whose SelectEntry runs the
// real selection reaction on the settings it is given and keeps the names it
// shows, as the window does.
class TRecordingHost : public TConversionHost {
public:
    explicit TRecordingHost(const TConversionSettings& settings) : Settings(settings) {}

    void ShowMessage(const std::string& text) override;
    void SetProgress(int percent) override;
    void SelectEntry(const TPlaylistEntry& entry) override;
    void MarkEntrySelected(const TPlaylistEntry& entry) override;
    void ProcessPendingMessages() override;
    void ShowDescription(const TSourceDescription& description) override;

    std::vector<std::string> Calls;    // every call, in order
    std::vector<std::string> Messages; // the ShowMessage texts only
    std::vector<int> Progress;         // the SetProgress values only
    TSourceDescription LastDescription;
    std::string SelectedName;   // SourceName of the last marked entry
    TOutputNames Shown;         // the names the window would show after the last selection
    bool RecordProgress = true; // progress calls in Calls too
    // Runs inside ProcessPendingMessages, as user input between two files would.
    std::function<void()> OnProcessMessages;

    // The calls whose text starts with prefix.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;

private:
    const TConversionSettings& Settings;
};
