/*
 * Makes repeatable test samples: a linear congruential generator adds noise to a sine, and the
 * 8-bit signal is cut from the 16-bit one.
 */
#include "cli/CliSignals.h"

#include <cmath>

std::vector<std::int16_t> TestSignal16(std::size_t count, unsigned seed) {
    std::vector<std::int16_t> samples(count);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top 12 bits give noise from -2048 to 2047, so with the tone's peak of 20000 no sum
        // leaves the 16-bit range.
        const double noise = static_cast<double>(state >> 20) - 2048.0;
        const double tone = 20000.0 * std::sin(static_cast<double>(i) * (0.01 + 0.003 * seed));
        samples[i] = static_cast<std::int16_t>(tone + noise);
    }
    return samples;
}

std::vector<std::uint8_t> TestSignal8(std::size_t count, unsigned seed) {
    std::vector<std::uint8_t> samples;
    for (std::int16_t s : TestSignal16(count, seed)) samples.push_back(static_cast<std::uint8_t>((s >> 8) + 128));
    return samples;
}
