#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

// The largest rate the sound-file library's signed rate holds.
inline constexpr auto kLargestSoundFileRate = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());

// A wave's header rate when it cannot be read as a sound: 0 Hz, or more than
// kLargestSoundFileRate. The library refuses such a file with a reason about
// its own structures ("SF_INFO struct incomplete"); this says what is wrong
// with the file.
std::optional<std::uint32_t> UnusableWaveSampleRate(const std::string& path);
