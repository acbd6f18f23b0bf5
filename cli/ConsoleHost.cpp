/*
 * Feeds a playlist entry into the run's settings and turns the messages collected during a run
 * into lines for the terminal.
 */
#include "cli/ConsoleHost.h"

#include <algorithm>

#include "core/OutputNaming.h"

void TConsoleHost::SelectEntry(const TPlaylistEntry& entry) {
    SelectPlaylistEntry(Settings, entry, *this);
}

std::vector<std::string> FailureLines(const std::vector<std::string>& messages,
                                      const std::string& sourcePath) {
    std::vector<std::string> lines;
    for (const std::string& message : messages) {
        // Messages such as the width refusal do not say which file they are about.
        std::string line = message.find("\"" + sourcePath + "\"") == std::string::npos
                               ? sourcePath + ": " + message
                               : message;
        // Compared as finished lines, after the path is added; the linear search keeps the order
        // in which they were first shown.
        if (std::find(lines.begin(), lines.end(), line) == lines.end())
            lines.push_back(std::move(line));
    }
    return lines;
}
