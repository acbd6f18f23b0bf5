#pragma once
#include "core/ConversionHost.h"

// A host that ignores everything: the fuzzers look for crashes and wrong
// results, not for messages.
class TNullHost : public TConversionHost {
public:
    void ShowMessage(const std::string&) override {}
    void SetProgress(int) override {}
    void SelectEntry(const TPlaylistEntry&) override {}
    void MarkEntrySelected(const TPlaylistEntry&) override {}
    void ProcessPendingMessages() override {}
    void ShowDescription(const TSourceDescription&) override {}
};
