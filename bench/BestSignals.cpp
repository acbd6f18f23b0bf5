/*
 * Makes the sounds the benchmarks run on: a recording from disk, if there is one, and five
 * synthetic signals. Signals builds them all as 16-bit samples and derives the 8-bit ones from the
 * high bytes at the end, so both resolutions get the same sound at the same length. The random
 * generators have fixed seeds, which keeps the figures of different runs comparable.
 */
#include "BestSignals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <random>

// The shift rounds down rather than towards zero: 255 gives 0, but -1 gives -1.
std::vector<std::int8_t> HighBytes(const std::vector<std::int16_t>& samples) {
    std::vector<std::int8_t> out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) out[i] = static_cast<std::int8_t>(samples[i] >> 8);
    return out;
}

// Gives an empty vector when the file can't be opened, which callers take as having no recording.
std::vector<std::int16_t> ReadRecording() {
    const char* path = std::getenv("ZOVIRAVA_BENCH_RECORDING");
    std::ifstream in(path ? path : "recording.raw", std::ios::binary);
    std::vector<std::int16_t> samples;
    unsigned char pair[2];
    // The low byte comes first, so 0x34 0x12 is read as 0x1234. An odd byte at the end fails the
    // read and is dropped.
    while (in.read(reinterpret_cast<char*>(pair), 2))
        samples.push_back(static_cast<std::int16_t>(pair[0] | pair[1] << 8));
    return samples;
}

// Noise that rests and jumps, as in the codec tests: a stand-in for speech.
std::vector<std::int16_t> Bursts(std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> jump(-20000, 20000), wiggle(-300, 300), chance(0, 99);
    std::vector<std::int16_t> out(count);
    int value = 0;
    for (auto& s : out) {
        // A random walk: about 3 samples in 100 jump, the others move by 300 at most. The steps
        // add up, so the next line has to hold the value within 16 bits.
        value += chance(random) < 3 ? jump(random) : wiggle(random);
        value = value < -32768 ? -32768 : value > 32767 ? 32767 : value;
        s = static_cast<std::int16_t>(value);
    }
    return out;
}

namespace {

// Plucked strings (Karplus-Strong) at rate Hz: a new note every quarter second.
std::vector<std::int16_t> Plucks(std::size_t count, int rate) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> burst(-1, 1);
    const double notes[] = {196.0, 246.9, 293.7, 392.0, 329.6, 220.0};
    std::vector<double> line;
    std::size_t at = 0;
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        // At 16,000 Hz a note lasts 4,000 samples, so 16,000 samples hold the first four of the
        // six notes.
        if (i % static_cast<std::size_t>(rate / 4) == 0) {
            // The length of the line sets the pitch: 16,000 / 196 gives 81 samples a turn. It
            // starts full of noise, which is the pluck.
            line.assign(static_cast<std::size_t>(rate / notes[(i / (rate / 4)) % 6]), 0);
            for (double& x : line) x = burst(random);
            at = 0;
        }
        const std::size_t next = (at + 1) % line.size();
        const double y = line[at];
        // Averaging two neighbours wears down the high tones first, and 0.996 lets the whole note
        // fade. The output is read before this line overwrites it.
        line[at] = 0.996 * 0.5 * (line[at] + line[next]);
        at = next;
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(y * 20000, -32768.0, 32767.0)));
    }
    return out;
}

// Stereo music as the coder sees it: two channels interleaved, a chord with
// a bass line and a little noise, the channels alike but not the same.
std::vector<std::int16_t> StereoMusic(std::size_t count) {
    std::mt19937 random(4);
    std::uniform_real_distribution<double> hiss(-1, 1);
    std::vector<std::int16_t> out(count);
    const double rate = 22050;
    // Works in pairs, so an odd count leaves the last sample at 0. Both channels of a pair share
    // the time of frame i / 2.
    for (std::size_t i = 0; i + 1 < count; i += 2) {
        const double t = static_cast<double>(i / 2) / rate;
        // The bass changes its note after 0.2 s, which is sample 8,820 of the interleaved stream.
        const double bass = std::sin(2 * std::numbers::pi * (t < 0.2 ? 110.0 : 82.4) * t);
        const double chord = std::sin(2 * std::numbers::pi * 440 * t) +
                             0.7 * std::sin(2 * std::numbers::pi * 554.4 * t) +
                             0.5 * std::sin(2 * std::numbers::pi * 659.3 * t);
        const double left = 6000 * bass + 4000 * chord + 1500 * hiss(random);
        const double right = 6000 * bass + 3000 * chord + 1500 * hiss(random);
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(left, -32768.0, 32767.0)));
        out[i + 1] = static_cast<std::int16_t>(std::lround(std::clamp(right, -32768.0, 32767.0)));
    }
    return out;
}

} // namespace

std::vector<TSignal> Signals() {
    constexpr std::size_t length = 16000;
    std::vector<TSignal> signals;
    const std::vector<std::int16_t> recording = ReadRecording();
    if (recording.empty())
        std::fprintf(stderr, "no recording (run bench/make-recording.sh, set ZOVIRAVA_BENCH_RECORDING)\n");
    else
        signals.push_back({"recording", recording, {}});
    std::mt19937 random(1);
    std::uniform_int_distribution<int> dist(-32768, 32767);
    std::vector<std::int16_t> noise(length), sweep(length), square(length);
    for (auto& s : noise) s = static_cast<std::int16_t>(dist(random));
    double phase = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // The step of the phase grows from 0 towards pi, so the tone rises from 0 to half the
        // sample rate; at sample 8,000 it is pi / 2, a quarter of the rate. Adding up the phase
        // keeps the wave free of jumps.
        phase += 2 * std::numbers::pi * 0.5 * static_cast<double>(i) / length;
        sweep[i] = static_cast<std::int16_t>(std::lround(30000 * std::sin(phase)));
        square[i] = (i / 40) % 2 == 0 ? 24000 : -24000;
    }
    signals.push_back({"noise", noise, {}});
    signals.push_back({"sweep", sweep, {}});
    signals.push_back({"square", square, {}});
    signals.push_back({"pluck", Plucks(length, 16000), {}});
    signals.push_back({"music", StereoMusic(length), {}});
    // Done last and for all signals together, as they were added with empty 8-bit samples.
    for (TSignal& s : signals) s.Samples8 = HighBytes(s.Samples16);
    return signals;
}
