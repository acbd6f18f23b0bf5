#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/conversion/SignalStats.h"

// The figures under the listening view: how far what the chip plays lies from
// the source (the same comparison and wording as the command line's report),
// and the size and duration of the output for the current settings.
struct TListeningFigures {
    TSignalStats Stats;
    std::size_t OutputBytes = 0;
    double DurationSeconds = 0;
};

// source and played in the same scale (the run's work samples); played may be
// longer (the end marker's nibbles), only the source's length counts.
TListeningFigures ComputeListeningFigures(std::span<const std::int32_t> source, std::span<const std::int32_t> played,
                                          std::size_t outputBytes, int sampleRate, int channels);

// The same from figures gathered while coding: frames is the source's length.
TListeningFigures ListeningFiguresOf(const TSignalStats& stats, std::size_t outputBytes, std::size_t frames,
                                     int sampleRate);

// "SNR 23.41 dB, peak error 12, mean error 2.345 (1000 samples) · 517 bytes · 0.125 s"
std::string FormatListeningFigures(const TListeningFigures& figures);
