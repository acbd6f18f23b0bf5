#pragma once

// The A frequency weighting: its defining response in dB at a frequency in Hz
// (0 dB at 1 kHz).
double AWeightingDb(double hertz);

// The same weighting as a digital filter at a sample rate: the analog poles
// and zeros taken through the bilinear transform, scaled to 0 dB at 1 kHz.
// It follows the definition closely well below the Nyquist frequency and
// falls to nothing at it.
class TAWeightingFilter {
public:
    explicit TAWeightingFilter(double sampleRate);
    double Filter(double x);
    // The filter's own response at a frequency, in dB.
    double ResponseDb(double hertz) const;

private:
    struct TBiquad {
        double B0, B1, B2, A1, A2; // A0 is 1
        double Z1 = 0, Z2 = 0;
        double Run(double x);
    };
    TBiquad Sections[3];
    double SampleRate;
};
