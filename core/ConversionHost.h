#pragma once
#include <string>

struct TPlaylistEntry;

// The two status-bar texts that describe a source.
struct TSourceDescription {
    std::string FormatText;
    std::string DetailText;
};

// What a run asks of the window. The conversion logic reaches the outside world
// only through this and TConversionSettings, so it runs headless in tests and
// in the command-line front end.
class TConversionHost {
public:
    virtual ~TConversionHost() = default;
    // A modal message; returns when it is dismissed.
    virtual void ShowMessage(const std::string& text) = 0;
    // Progress of the current file, 0..100.
    virtual void SetProgress(int percent) = 0;
    // The playlist's selection reaction for the entry: read its header, derive
    // its output names, describe it (see SelectPlaylistEntry).
    virtual void SelectEntry(const TPlaylistEntry& entry) = 0;
    // Make the entry the selected row (the window reacts to that once more).
    virtual void MarkEntrySelected(const TPlaylistEntry& entry) = 0;
    // Let the window handle its queued input and painting once.
    virtual void ProcessPendingMessages() = 0;
    virtual void ShowDescription(const TSourceDescription& description) = 0;
};
