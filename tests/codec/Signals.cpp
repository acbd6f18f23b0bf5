/*
 * Builds repeatable sample vectors for codec tests from plain arithmetic or a seeded generator.
 * SignalSet calls the generators with fixed seeds, and To8 narrows a finished 16-bit signal, so
 * both resolutions can be tested on the same sound.
 */
#include "Signals.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

std::vector<std::int16_t> Silence16(std::size_t count) { return std::vector<std::int16_t>(count, 0); }

// halfPeriod must not be 0, since it divides the index. With 5, samples 0 to 4 are high and 5 to 9
// are low.
std::vector<std::int16_t> Square16(std::size_t count, std::size_t halfPeriod) {
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = (i / halfPeriod) % 2 == 0 ? 32767 : -32768;
    return out;
}

std::vector<std::int16_t> Noise16(std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> dist(-32768, 32767);
    std::vector<std::int16_t> out(count);
    for (auto& s : out) s = static_cast<std::int16_t>(dist(random));
    return out;
}

std::vector<std::int16_t> SineSweep16(std::size_t count, double amplitude) {
    std::vector<std::int16_t> out(count);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double frequency = 0.5 * static_cast<double>(i) / static_cast<double>(count);
        // Frequency is in cycles per sample and is summed into a running phase, so the wave stays
        // continuous as the pitch rises. Halfway through it is 0.25, four samples a period.
        phase += 2 * std::numbers::pi * frequency;
        out[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(phase)));
    }
    return out;
}

std::vector<std::int16_t> Bursts16(std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> jump(-20000, 20000);
    std::uniform_int_distribution<int> wiggle(-300, 300);
    std::uniform_int_distribution<int> chance(0, 99);
    std::vector<std::int16_t> out(count);
    int value = 0;
    for (auto& s : out) {
        value += chance(random) < 3 ? jump(random) : wiggle(random);
        // Clamping the running value, not just the output, lets the next step start from the
        // limit: 32000 plus 5000 continues from 32767.
        value = std::clamp(value, -32768, 32767);
        s = static_cast<std::int16_t>(value);
    }
    return out;
}

std::vector<std::int8_t> To8(const std::vector<std::int16_t>& samples) {
    std::vector<std::int8_t> out(samples.size());
    // The shift rounds down, not towards zero: 255 gives 0 and -1 gives -1.
    for (std::size_t i = 0; i < samples.size(); ++i) out[i] = static_cast<std::int8_t>(samples[i] >> 8);
    return out;
}

std::vector<TSignal> SignalSet(std::size_t longLength) {
    std::vector<TSignal> set;
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}})
        set.push_back({"noise" + std::to_string(n), Noise16(n, static_cast<std::uint32_t>(n + 11))});
    // Forces an odd length: 300 becomes 301, while 301 stays.
    const std::size_t odd = longLength | 1;
    set.push_back({"silence", Silence16(odd)});
    set.push_back({"square", Square16(longLength, 5)});
    set.push_back({"slow square", Square16(odd, 40)});
    set.push_back({"noise", Noise16(odd, 7)});
    set.push_back({"quiet noise", [&] {
                       auto s = Noise16(longLength, 8);
                       // Leaves noise within -512 to 511.
                       for (auto& v : s) v = static_cast<std::int16_t>(v / 64);
                       return s;
                   }()});
    set.push_back({"sweep", SineSweep16(longLength, 30000)});
    set.push_back({"soft sweep", SineSweep16(odd, 2000)});
    set.push_back({"bursts", Bursts16(longLength, 9)});
    return set;
}
