#pragma once
#include <optional>
#include <string>

// Why a wave's header rate cannot be read as a sound, when it cannot: 0 Hz,
// or more than the sound-file library's signed rate holds (2^31 - 1). The
// library refuses such a file with a reason about its own structures
// ("SF_INFO struct incomplete"); this says what is wrong with the file.
std::optional<std::string> WaveSampleRateProblem(const std::string& path);
