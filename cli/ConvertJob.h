#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/ConversionSettings.h"

// What converting one file printed and whether it failed.
struct TJobResult {
    bool Failed = false;
    std::vector<std::string> ErrorLines;  // stderr: one line per failure, naming the file
    std::vector<std::string> OutputLines; // stdout: files written (-v), quality report
};

struct TJobOptions {
    bool ListWritten = false; // -v
    bool Report = false;      // --report
};

// Converts one source on its own: its own settings (a copy of the base), its
// own context, a one-entry playlist and a console host, through the same run
// as the window's "Start". outputs are the files the run is due to write.
TJobResult ConvertOneFile(const TConversionSettings& base, const std::string& sourcePath,
                          const std::vector<std::string>& outputs, const TJobOptions& options,
                          const std::function<void(int)>& progress);
