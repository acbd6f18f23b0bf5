// The words for what the preparation and the readers of a source report.
#include <cctype>
#include <cstdio>

#include "audio/FormatTags.h"
#include "audio/SampleRateProblem.h"
#include "core/messages/Messages.h"

namespace {

// Keeps a sentence from ending in an empty reason when the library gave no text.
std::string LibraryReason(const std::string& text) { return text.empty() ? "unknown error" : text; }

std::string SecondsText(std::uint64_t frames, std::uint32_t rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", rate ? static_cast<double>(frames) / rate : 0.0);
    return text;
}

// Tells three cases apart: the decoder stopped after delivering every announced frame, it stopped
// earlier, or it gave no reason but too few frames came out. Hint is the announced length, worded
// as "about" when it is not exact.
std::string LossLine(const std::string& path, const TSoundFileLoss& loss) {
    const std::string head = "\"" + path + "\": ";
    const std::string of = " of " + std::string(loss.HintExact ? "" : "about ") + std::to_string(loss.Hint);
    if (loss.StopReason) {
        const std::string reason = LibraryReason(*loss.StopReason);
        // Only an exact length can prove that nothing was lost; with an estimate the sentence
        // below is used, however many frames came out.
        if (loss.HintExact && loss.Done >= loss.Hint)
            return head + "all " + std::to_string(loss.Done) +
                   " frames were decoded, but what follows them could not be (" + reason + ")";
        std::string text = head + "the decoder stopped after " + std::to_string(loss.Done) + " frames (" +
                           SecondsText(loss.Done, loss.Rate) + ")";
        // An estimate can lie below what was decoded, and the unsigned difference would wrap, so
        // the lost part is named only when Hint is larger. With 44100 done of about 88200 at 44100
        // Hz, the text has "44100 frames (1.00 s) of about 88200 (1.00 s lost)".
        if (loss.Hint > loss.Done) text += of + " (" + SecondsText(loss.Hint - loss.Done, loss.Rate) + " lost)";
        return text + ": " + reason + "; only what came before was converted";
    }
    return head + "only " + std::to_string(loss.Done) + of + " frames could be decoded (" +
           SecondsText(loss.Hint - loss.Done, loss.Rate) + " lost)";
}

// %g drops trailing zeros and keeps six significant digits, so 20.0 reads "20" and -0.5 reads
// "-0.5".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

// Each text is a full sentence with a capital and a full stop, so it can stand alone;
// PrepareFailureMessage lowers the first letter when it embeds one. Value is read only for the
// level and gain problems.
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
        return "The gain must lie between -" + Number(kMaxPrepareGainDb) + " and " + Number(kMaxPrepareGainDb) +
               " dB, not " + Number(problem.Value) + ".";
    case TPrepareOptionsProblemKind::BadTrimLevel:
        return "The trim threshold must be a number of dBFS up to 0, not " + Number(problem.Value) + ".";
    }
    // Reached only by a kind outside the cases above. With no default label, compilers can warn
    // when a new kind is not handled.
    return "Bad options.";
}

std::string PrepareFailureMessage(const TPrepareFailure& failure, const std::string& path) {
    const std::string head = "Can't prepare \"" + path + "\": ";
    switch (failure.Kind) {
    case TPrepareError::Unreadable:
        // The reader's message names its own path and is a whole sentence, so it replaces head
        // instead of following it. Without reader details the break leads to "unknown error".
        if (failure.Reader) return SoundFileErrorMessage(*failure.Reader);
        break;
    case TPrepareError::BadOptions: {
        std::string problem = failure.Options ? PrepareOptionsText(*failure.Options) : "Bad options.";
        // The text is never empty here, as both sources give a sentence, so index 0 holds a
        // letter. The cast to unsigned char is required because tolower is undefined for negative
        // values other than EOF.
        problem[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(problem[0]))); // inside our sentence
        return head + problem;
    }
    case TPrepareError::NothingAboveTrim:
        return head + "nothing in it lies above the trim threshold.";
    case TPrepareError::TooLong:
        return head + "it gives more samples than a wave file can hold.";
    case TPrepareError::ResampleFailed:
        return head + "the resampler refused it.";
    case TPrepareError::Cancelled:
        return head + "it was stopped.";
    }
    return head + "unknown error.";
}

// Noun and verbs follow the count: 1 gives "1 sample lay ... and was clipped", 3 gives "3 samples
// lay ... and were clipped". Like the other warning lines, it has no closing full stop.
std::string ClippedWarning(const std::string& path, std::uint64_t clipped) {
    return "\"" + path + "\": " + std::to_string(clipped) + (clipped == 1 ? " sample lay" : " samples lay") +
           " beyond full scale and " + (clipped == 1 ? "was" : "were") + " clipped";
}

std::vector<std::string> SoundFileWarningLines(const TSoundFileWarnings& warnings) {
    std::vector<std::string> lines;
    if (warnings.Loss) lines.push_back(LossLine(warnings.Path, *warnings.Loss));
    if (warnings.DecoderLines > 0) {
        std::string said = warnings.DecoderFirstLine;
        // DecoderLines counts the quoted first line too, so 2 gives "(and 1 more line)" and 3
        // gives "(and 2 more lines)".
        if (warnings.DecoderLines > 1)
            said += " (and " + std::to_string(warnings.DecoderLines - 1) + " more line" +
                    (warnings.DecoderLines == 2 ? ")" : "s)");
        lines.push_back("\"" + warnings.Path + "\": the decoder said: " + said);
    }
    return lines;
}

// The reader's warnings come first and carry the path stored with them; the clipping line uses the
// path passed in.
std::vector<std::string> PreparedWarnings(const TPreparedWave& prepared, const std::string& path) {
    std::vector<std::string> lines = SoundFileWarningLines(prepared.Warnings);
    if (prepared.Clipped > 0) lines.push_back(ClippedWarning(path, prepared.Clipped));
    return lines;
}

std::string NotPcmMessage(const std::string& path, std::uint16_t formatTag) {
    // An extensible header whose sub-format is not PCM says so in its name.
    const std::string name =
        std::string(FormatTagName(formatTag)) + (formatTag == kFormatTagExtensible ? ", not PCM" : "");
    return "Can't convert \"" + path + "\": its sound format is " + name + " (format tag " + std::to_string(formatTag) +
           "), not PCM.";
}

std::string StreamTooLongMessage(const std::string& path, std::uint64_t limit) {
    return "Can't convert \"" + path + "\": the stream goes on beyond " + std::to_string(limit) +
           " bytes, more than any source of a stream for the chip can hold.";
}

TSourceDescription DescribeSource(const std::string& /*sourceName*/, const std::string& sourceType,
                                  const TWaveHeader& header, const std::string& /*sourcePath*/) {
    TSourceDescription description;
    // The header alone decides which description is given; sourceType is used only when it is not
    // a wave header.
    if (IsWaveHeader(header)) {
        description.FormatText = "Sound Format: PCM WAVE";
        std::string channels;
        if (header.Channels == 1)
            channels = "Mono";
        else if (header.Channels == 2)
            channels = "Stereo";
        else
            channels = std::to_string(header.Channels);
        description.DetailText =
            std::to_string(header.SampleRate) + " ?" + std::to_string(header.BitsPerSample) + "-bits ?" + channels;
    } else {
        std::string type = sourceType;
        // Works on a copy, so "mp3" is shown as "MP3" while the caller's string stays as it was.
        // The unsigned char cast keeps toupper defined for bytes above 127.
        for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        description.FormatText = "File Type:" + type;
        description.DetailText = "Unknow";
    }
    return description;
}

namespace {

// Returns a clause without capital or full stop, because SoundFileErrorMessage sets it between the
// path and the closing stop.
std::string SoundFileReasonText(const TSoundFileError& error) {
    switch (error.Reason) {
    case TSoundFileReason::CantOpenFile:
        return "it cannot be opened, or it is a folder";
    case TSoundFileReason::NotBuilt:
        return "this build has no sound-file library";
    case TSoundFileReason::Library:
        return LibraryReason(error.LibraryText);
    case TSoundFileReason::HeaderRate:
        // One reason covers both a missing and an excessive rate; 0 must be told apart first,
        // since the second sentence would be untrue for it.
        if (error.Rate == 0) return "the sample rate in its header is 0 Hz";
        return "the sample rate in its header, " + std::to_string(error.Rate) + " Hz, is more than the " +
               std::to_string(kLargestSoundFileRate) + " Hz a sound file may have";
    case TSoundFileReason::Layout:
        return std::to_string(error.Channels) + " channels at " + std::to_string(error.Rate) + " Hz can't be prepared";
    case TSoundFileReason::TooManySamples:
        return "it holds too many samples";
    case TSoundFileReason::NoSamples:
        return "it holds no samples";
    }
    return "unknown error";
}

} // namespace

// Gives, for example, Can't read "a.ogg": it holds no samples. PrepareFailureMessage returns this
// text unchanged for an unreadable source.
std::string SoundFileErrorMessage(const TSoundFileError& error) {
    return "Can't read \"" + error.Path + "\": " + SoundFileReasonText(error) + ".";
}
