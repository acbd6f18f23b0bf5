#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Under ThreadSanitizer every access is checked and a search runs many times
// slower: threaded tests take shorter signals there.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kUnderThreadSanitizer = true;
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif


// Synthetic test signals, deterministic for a given seed.
struct TSignal {
    std::string Name;
    std::vector<std::int16_t> Samples16;
};

std::vector<std::int16_t> Silence16(std::size_t count);
std::vector<std::int16_t> Square16(std::size_t count, std::size_t halfPeriod);
std::vector<std::int16_t> Noise16(std::size_t count, std::uint32_t seed);
// A sine whose frequency rises linearly from near 0 to near half the rate.
std::vector<std::int16_t> SineSweep16(std::size_t count, double amplitude);
// Noise that mostly rests near the last value and sometimes jumps: a stand-in
// for speech with its pauses and attacks.
std::vector<std::int16_t> Bursts16(std::size_t count, std::uint32_t seed);

// The samples as the loader hands them to the 8-bit encoder (high byte).
std::vector<std::int8_t> To8(const std::vector<std::int16_t>& samples);

// A mixed set: every kind above at several lengths, including 0..3 and odd ones.
std::vector<TSignal> SignalSet(std::size_t longLength);
