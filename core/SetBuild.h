#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/BuildRecord.h"
#include "core/SetBank.h"
#include "core/SetPlan.h"
#include "core/SoundSet.h"

// What a front end sees of a set's build while it runs. Every hook is
// optional; OnStart, OnPercent and OnFinish come from the worker threads,
// OnSoundDone one call at a time in the set's order.
struct TSetBuildHooks {
    std::function<void(std::size_t sound, const std::string& source)> OnStart;
    std::function<void(std::size_t sound, int percent)> OnPercent;
    std::function<void(std::size_t sound)> OnFinish;
    // The sound's failures, one line each (empty when it was converted).
    std::function<void(std::size_t sound, const std::vector<std::string>& errors)> OnSoundDone;
};

// The sounds that must be converted again, in the set's order (indexes into
// plan.Sounds), with the fingerprint of every sound.
struct TSetWork {
    std::vector<std::size_t> Due;
    std::vector<std::string> Fingerprints;
    std::size_t UpToDate = 0;
};

TSetWork FindSetWork(const TSetPlan& plan);

struct TSetBuildOutcome {
    std::size_t Converted = 0;
    std::size_t UpToDate = 0;
    std::size_t Failed = 0;
    bool Cancelled = false;
    bool BankBuilt = false;            // false when a sound failed or the run was cancelled
    TBankOutcome Bank;                 // meaningful when BankBuilt
    std::vector<std::string> Written;  // every file written, in order
    std::vector<std::string> Problems; // folders or the bank that failed, one line each
    // Per sound of the plan: its figures, measured now or kept from when it
    // was converted; none for PCM, or a sound that failed.
    std::vector<std::optional<TRecordedQuality>> Quality;
    bool Succeeded() const {
        return !Cancelled && Failed == 0 && Problems.empty() && !Bank.OverBudget && Bank.Failures.empty();
    }
};

// Builds a planned set: converts the due sounds of `work` (FindSetWork) on up to `workers` threads,
// keeps the build record in step after every sound (so a build cut off at any
// point resumes correctly), then lays out the bank when every sound is there.
// `cancel` stops it between and inside conversions; nothing half-written stays.
TSetBuildOutcome BuildSoundSet(const TSoundSet& set, const TSetPlan& plan, const TSetWork& work, unsigned workers,
                               const std::atomic<bool>* cancel, const TSetBuildHooks& hooks);

// "HELLO: SNR 24.10 dB, worst 20 ms 18.20 dB, A-weighted 25.10 dB"
std::string SoundQualityLine(const std::string& name, const TRecordedQuality& quality);

// "N converted, N up to date, N failed", with the bank's size (and budget)
// when it was built.
std::string SetBuildSummary(const TSoundSet& set, const TSetBuildOutcome& outcome);
