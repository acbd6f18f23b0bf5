#pragma once
// The benchmarks' signals: the search benchmark takes the recording and the
// helpers, the "Best Mode" benchmark its whole set.
#include <cstdint>
#include <string>
#include <vector>

struct TSignal {
    std::string Name;
    std::vector<std::int16_t> Samples16;
    std::vector<std::int8_t> Samples8;
};

std::vector<std::int8_t> HighBytes(const std::vector<std::int16_t>& samples);
// The recording named by ZOVIRAVA_BENCH_RECORDING (raw 16-bit little-endian).
std::vector<std::int16_t> ReadRecording();
// Noise that rests and jumps, as in the codec tests: a stand-in for speech.
std::vector<std::int16_t> Bursts(std::size_t count, std::uint32_t seed);
// The recording (when there is one), noise, a sweep, a square wave, plucked
// notes and stereo music, 16,000 samples each.
std::vector<TSignal> Signals();
