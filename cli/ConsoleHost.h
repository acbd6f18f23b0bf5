#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/ConversionHost.h"
#include "core/ConversionSettings.h"

// The window's part in a run, for one file on the command line. Every message
// a run shows is an error report, so they are collected and printed with the
// file's other lines once the file is done.
class TConsoleHost : public TConversionHost {
public:
    using TProgressFn = std::function<void(int percent)>;

    TConsoleHost(TConversionSettings& settings, TProgressFn progress = {})
        : Settings(settings), Progress(std::move(progress)) {}

    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    void SetProgress(int percent) override {
        if (Progress) Progress(percent);
    }
    // The same reaction as the window's playlist: derive names, describe.
    void SelectEntry(const TPlaylistEntry& entry) override;
    void MarkEntrySelected(const TPlaylistEntry&) override {}
    void ProcessPendingMessages() override {}
    void ShowDescription(const TSourceDescription& description) override {
        LastDescription = description;
    }

    std::vector<std::string> Messages;
    TSourceDescription LastDescription;

private:
    TConversionSettings& Settings;
    TProgressFn Progress;
};

// One line per distinct message, in the order first shown, each naming the
// source: the window shows some failures several times (the missing source is
// reported by every layer that meets it), a terminal needs them once.
std::vector<std::string> FailureLines(const std::vector<std::string>& messages,
                                      const std::string& sourcePath);
