/*
 * Evaluates the analog A-weighting curve and builds a digital filter from the same poles. The
 * constructor fills three second-order sections and only then measures their joint gain at 1 kHz
 * to scale the last one, so the sections must all be set before that step. Filter passes each
 * sample through the sections in turn; they keep state from call to call, so one object serves one
 * continuous signal. ResponseDb reads the coefficients alone and leaves that state untouched.
 */
#include "core/AWeighting.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace {

// The weighting's pole frequencies in Hz.
constexpr double F1 = 20.598997, F2 = 107.65265, F3 = 737.86223, F4 = 12194.217;

double AnalogGain(double f) {
    const double f2 = f * f;
    return F4 * F4 * f2 * f2 / ((f2 + F1 * F1) * std::sqrt((f2 + F2 * F2) * (f2 + F3 * F3)) * (f2 + F4 * F4));
}

} // namespace

double AWeightingDb(double hertz) {
    // At 0 Hz the gain is 0 and the result is minus infinity.
    return 20.0 * std::log10(AnalogGain(hertz)) - 20.0 * std::log10(AnalogGain(1000.0));
}

double TAWeightingFilter::TBiquad::Run(double x) {
    // Transposed direct form II.
    const double y = B0 * x + Z1;
    // Z1 takes the old Z2, so it must be updated before Z2 is overwritten.
    Z1 = B1 * x - A1 * y + Z2;
    Z2 = B2 * x - A2 * y;
    return y;
}

TAWeightingFilter::TAWeightingFilter(double sampleRate) : SampleRate(sampleRate) {
    // Each analog factor (s + w) becomes (K + w) - (K - w) z^-1 with K = 2 fs;
    // the four zeros at 0 become (1 - z^-1) and the two more poles than zeros
    // give (1 + z^-1).
    const double k = 2.0 * sampleRate;
    // Returns a0, by which the numerators must be divided too, since a section takes its A0 as 1.
    const auto denominator = [k](double fa, double fb, TBiquad& section) {
        const double wa = 2.0 * std::numbers::pi * fa, wb = 2.0 * std::numbers::pi * fb;
        const double a0 = (k + wa) * (k + wb);
        section.A1 = (-(k + wa) * (k - wb) - (k - wa) * (k + wb)) / a0;
        section.A2 = (k - wa) * (k - wb) / a0;
        return a0;
    };
    const double high1 = denominator(F1, F1, Sections[0]);
    Sections[0].B0 = 1.0 / high1, Sections[0].B1 = -2.0 / high1, Sections[0].B2 = 1.0 / high1;
    const double high2 = denominator(F2, F3, Sections[1]);
    Sections[1].B0 = 1.0 / high2, Sections[1].B1 = -2.0 / high2, Sections[1].B2 = 1.0 / high2;
    const double low = denominator(F4, F4, Sections[2]);
    Sections[2].B0 = 1.0 / low, Sections[2].B1 = 2.0 / low, Sections[2].B2 = 1.0 / low;
    // A raw response of -6 dB at 1 kHz gives a scale of 10^0.3, about 1.995.
    const double scale = std::pow(10.0, -ResponseDb(1000.0) / 20.0);
    for (double* b : {&Sections[2].B0, &Sections[2].B1, &Sections[2].B2}) *b *= scale;
}

double TAWeightingFilter::Filter(double x) {
    for (TBiquad& section : Sections) x = section.Run(x);
    return x;
}

double TAWeightingFilter::ResponseDb(double hertz) const {
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * hertz / SampleRate); // z^-1
    std::complex<double> h = 1.0;
    for (const TBiquad& section : Sections)
        h *= (section.B0 + section.B1 * z + section.B2 * z * z) / (1.0 + section.A1 * z + section.A2 * z * z);
    return 20.0 * std::log10(std::abs(h));
}
