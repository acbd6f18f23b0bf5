#pragma once
#include <string>

#include "audio/WaveHeader.h"

struct TPlaylistEntry;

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
    // Between a file's description and its conversion: the window brings its
    // controls up to date.
    virtual void ProcessPendingMessages() = 0;
    virtual void ShowDescription(const TSourceDescription& description) = 0;
};
