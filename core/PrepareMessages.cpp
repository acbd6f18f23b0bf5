// The words for what the preparation and the sound-file reader report.
#include <cctype>
#include <cstdio>

#include "core/Messages.h"

namespace {

// %g keeps six significant digits and drops trailing zeros, so 6.0 reads "6" and -3.5 reads
// "-3.5"; 32 characters are ample for that form.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

// A kind without a case falls through to the general text at the end, so the result is never
// empty; PrepareFailureMessage relies on that when it changes the first character.
std::string PrepareOptionsText(const TPrepareOptionsProblem& problem) {
    switch (problem.Kind) {
    case TPrepareOptionsProblemKind::RateOutOfRange:
        return "The sample rate must lie between " + std::to_string(kMinPrepareRateHz) + " and " +
               std::to_string(kMaxPrepareRateHz) + " Hz.";
    case TPrepareOptionsProblemKind::NormalizeWithGain:
        return "Normalisation and a fixed gain can't be combined: choose one.";
    case TPrepareOptionsProblemKind::BadNormalizeLevel:
        return "The normalisation level must be a number of dBFS up to 0, not " + Number(problem.Value) + ".";
    case TPrepareOptionsProblemKind::BadGain:
        // The minus sign is plain text in front of the limit, so kMaxPrepareGainDb has to be
        // positive for the range to read correctly.
        return "The gain must lie between -" + Number(kMaxPrepareGainDb) + " and " + Number(kMaxPrepareGainDb) +
               " dB, not " + Number(problem.Value) + ".";
    case TPrepareOptionsProblemKind::BadTrimLevel:
        return "The trim threshold must be a number of dBFS up to 0, not " + Number(problem.Value) + ".";
    }
    return "Bad options.";
}

std::string PrepareFailureMessage(const TPrepareFailure& failure, const std::string& path) {
    const std::string head = "Can't prepare \"" + path + "\": ";
    switch (failure.Kind) {
    case TPrepareError::Unreadable:
        // The reader's message is returned as it is, without the head. With no reader failure
        // attached, the switch is left and the text ends in "unknown error."
        if (failure.Reader) return failure.Reader->Message;
        break;
    case TPrepareError::BadOptions: {
        std::string problem = failure.Options ? PrepareOptionsText(*failure.Options) : "Bad options.";
        // "The gain must ..." becomes "the gain must ..." after the colon. The inner cast matters
        // because tolower is undefined for negative values other than EOF, which a plain char can
        // hold.
        problem[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(problem[0]))); // inside our sentence
        return head + problem;
    }
    case TPrepareError::NothingAboveTrim:
        return head + "nothing in it lies above the trim threshold.";
    case TPrepareError::TooLong:
        return head + "it gives more samples than a wave file can hold.";
    case TPrepareError::ResampleFailed:
        return head + "the resampler refused it.";
    }
    return head + "unknown error.";
}

// Exactly 1 takes the singular in both places: "1 sample lay ... and was clipped", against "2
// samples lay ... and were clipped".
std::string ClippedWarning(const std::string& path, std::uint64_t clipped) {
    return "\"" + path + "\": " + std::to_string(clipped) + (clipped == 1 ? " sample lay" : " samples lay") +
           " beyond full scale and " + (clipped == 1 ? "was" : "were") + " clipped";
}

// The preparation's own warnings keep their order and the clipping line comes last; a count of 0
// adds no line.
std::vector<std::string> PreparedWarnings(const TPreparedWave& prepared, const std::string& path) {
    std::vector<std::string> lines = prepared.Warnings;
    if (prepared.Clipped > 0) lines.push_back(ClippedWarning(path, prepared.Clipped));
    return lines;
}
