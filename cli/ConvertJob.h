#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/conversion/ConversionJob.h"

// What converting one file printed and whether it failed.
struct TJobResult {
    bool Failed = false;
    bool Cancelled = false;
    std::vector<std::string> ErrorLines;  // stderr: one line per failure, naming the file
    std::vector<std::string> OutputLines; // stdout: files written (-v), quality report
};

struct TJobOptions {
    bool ListWritten = false; // -v
    bool Report = false;      // --report
    const std::atomic<bool>* Cancel = nullptr;
    unsigned SearchThreads = 1; // threads for a "Best Mode" search (ThreadsEach)
};

// Converts one planned source as the window's run would, and turns the
// result into lines for the terminal.
TJobResult ConvertOneFile(TConversionJob job, const TJobOptions& options, const TProgressFn& progress);
