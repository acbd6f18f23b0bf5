#pragma once
#include <cstdlib>
#include <string>

// The command-line sound tools (sox, flac, oggenc, opusenc, ffmpeg) that make
// test files in formats the project only reads.

inline bool HaveTool(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// True when the command exits with 0; its output is discarded.
inline bool RunTool(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

inline std::string Quoted(const std::string& path) { return "\"" + path + "\""; }
