#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/AWeighting.h"
#include "core/QualityFigures.h"

// The weighting's table at the exact frequencies of the nominal bands
// (1 kHz x 10^(n/10)), values as tabled to 0.1 dB.
TEST(AWeightingTest, FollowsTheStandardsTable) {
    struct TRow {
        int Band; // n
        double Db;
    };
    const TRow table[] = {{-20, -70.4}, {-17, -50.5}, {-15, -39.4}, {-12, -26.2}, {-9, -16.1}, {-6, -8.6}, {-3, -3.2},
                          {0, 0.0},     {3, 1.2},     {6, 1.0},     {9, -1.1},    {12, -6.6},  {13, -9.3}};
    for (const TRow& row : table) {
        const double hertz = 1000.0 * std::pow(10.0, row.Band / 10.0);
        EXPECT_NEAR(AWeightingDb(hertz), row.Db, 0.05) << hertz << " Hz";
    }
}

// The digital filter keeps to the definition within 0.2 dB up to a fifth of
// the rate or 4 kHz, whichever is lower, and within 1.2 dB up to a fifth of
// the rate (the bilinear transform bends the curve towards the Nyquist
// frequency, where it falls silent), at every rate a sound is likely to have.
TEST(AWeightingTest, FilterFollowsTheDefinitionBelowNyquist) {
    for (double rate : {8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0}) {
        const TAWeightingFilter filter(rate);
        for (double hertz = 20; hertz < rate / 2; hertz *= 1.1) {
            const double tolerance = hertz <= std::min(rate / 5, 4000.0) ? 0.2 : hertz <= rate / 5 ? 1.2 : INFINITY;
            EXPECT_NEAR(filter.ResponseDb(hertz), AWeightingDb(hertz), tolerance) << hertz << " Hz at " << rate;
        }
        EXPECT_LT(filter.ResponseDb(rate / 2 * 0.999), -40.0);
        // What it does to a tone matches its response.
        TAWeightingFilter running(rate);
        double in = 0, out = 0;
        const double hertz = rate / 16;
        for (int i = 0; i < int(rate); ++i) {
            const double x = std::sin(2 * std::numbers::pi * hertz * i / rate);
            const double y = running.Filter(x);
            if (i >= int(rate) / 2) in += x * x, out += y * y;
        }
        EXPECT_NEAR(10 * std::log10(out / in), filter.ResponseDb(hertz), 0.01) << rate;
    }
}

// An error low in pitch weighs less than the signal at 1 kHz by the
// weighting's own difference; a white one is measured as itself.
TEST(QualityFiguresTest, AWeightedSnrWeighsTheErrorAsTheEarDoes) {
    const std::uint32_t rate = 48000;
    TQualityAccumulator quality(rate, 32768);
    for (int i = 0; i < int(rate); ++i) {
        const double t = double(i) / rate;
        const auto source = std::lround(10000 * std::sin(2 * std::numbers::pi * 1000 * t));
        const auto hum = std::lround(1000 * std::sin(2 * std::numbers::pi * 50 * t));
        quality.Add(source, source + hum);
    }
    const TQualityFigures figures = quality.Result();
    EXPECT_NEAR(figures.Whole.SignalToNoiseDb, 20.0, 0.05);
    EXPECT_NEAR(figures.AWeightedSnrDb, 20.0 - AWeightingDb(50), 0.3);
    EXPECT_NEAR(figures.WorstSegmentSnrDb, 20.0, 0.1); // whole periods of both in every 20 ms
}

// The worst stretch: a loud square wave with one noisy 20 ms stretch, one
// silent stretch whose noise does not count, and 5 ms at the end that joins
// the stretch before it rather than standing alone.
TEST(QualityFiguresTest, WorstSegmentSkipsSilenceAndJoinsTheTail) {
    struct TCase {
        const char* What;
        int TailError;
        double Worst;
    };
    const double noisy = 10 * std::log10(8000.0 * 8000.0 / (100.0 * 100.0));
    const TCase cases[] = {
        {"noisy stretch is the worst", 1, noisy},
        // Alone the tail would be 26.0 dB; within its 25 ms it is 33.0 dB.
        {"tail within the last stretch", 400, 10 * std::log10(8000.0 * 8000.0 / ((160 + 40 * 400.0 * 400.0) / 200))},
    };
    for (const TCase& c : cases) {
        TQualityAccumulator quality(8000, 32768); // 160 samples a stretch
        for (int i = 0; i < 1000; ++i) {
            const int stretch = i / 160;
            const int source = stretch == 4 ? 0 : (i % 2 ? 8000 : -8000);
            const int error = stretch == 2 ? 100 : stretch == 4 ? 50 : i >= 960 ? c.TailError : 1;
            quality.Add(source, source + error);
        }
        EXPECT_NEAR(quality.Result().WorstSegmentSnrDb, c.Worst, 0.01) << c.What;
    }
    // Nothing but near silence: the whole file's figure stands.
    TQualityAccumulator quiet(8000, 32768);
    for (int i = 0; i < 1000; ++i) quiet.Add(i % 2 ? 10 : -10, i % 2 ? 11 : -10);
    const TQualityFigures figures = quiet.Result();
    EXPECT_EQ(figures.WorstSegmentSnrDb, figures.Whole.SignalToNoiseDb);
    EXPECT_EQ(FormatQualityFigures(figures).rfind("worst 20 ms ", 0), 0u);
}
