/*
 * Stands in for the window in tests by writing down the calls it receives. Calls holds them as
 * text in one shared order, while separate fields keep the values for direct checks.
 */
#include "support/RecordingHost.h"

#include "core/conversion/OutputNaming.h"

void TRecordingHost::ShowMessage(const std::string& text) {
    Calls.push_back("ShowMessage: " + text);
    Messages.push_back(text);
}

void TRecordingHost::SetProgress(int percent) {
    // Progress goes into the call log only on request, but the percentages are kept either way.
    if (RecordProgress) Calls.push_back("SetProgress: " + std::to_string(percent));
    Progress.push_back(percent);
}

void TRecordingHost::SelectEntry(const TPlaylistEntry& entry) {
    Calls.push_back("SelectEntry: " + entry.SourceName);
    // The host passes itself on, so calls made back to it are logged after the SelectEntry line.
    ShowPlannedNames(Shown, SelectPlaylistEntry(Settings, entry, *this), Settings.FollowSourceFolder);
}

void TRecordingHost::MarkEntrySelected(const TPlaylistEntry& entry) {
    Calls.push_back("MarkEntrySelected: " + entry.SourceName);
    SelectedName = entry.SourceName;
}

void TRecordingHost::ProcessPendingMessages() {
    Calls.push_back("ProcessPendingMessages");
    if (OnProcessMessages) OnProcessMessages();
}

void TRecordingHost::ShowDescription(const TSourceDescription& description) {
    Calls.push_back("ShowDescription: " + description.FormatText + " | " + description.DetailText);
    LastDescription = description;
}

std::vector<std::string> TRecordingHost::CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    // Matches keep the order in which they were made; an empty prefix matches every call.
    for (const auto& c : Calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}
