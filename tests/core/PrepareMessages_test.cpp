/*
 * Pins the exact wording of the messages about failed or incomplete reading and preparation. Small
 * lambdas fill the error and loss structures with fixed names, the message functions turn them
 * into text, and the result is compared whole, so a change to a single character of the wording
 * fails here. No sound file is opened.
 */
#include <gtest/gtest.h>

#include "core/messages/Messages.h"

// The layers below report what went wrong as data; these are the words users
// see for each, including those no test file of ours can provoke (a resampler
// that refuses, a layout the library should never give).
TEST(PrepareMessages, EveryTypedProblemHasItsWords) {
    using enum TPrepareOptionsProblemKind;
    // The file name and kind are the same for each row, so what differs in the text comes from the
    // reason, the library's own words and the two numbers.
    const auto reader = [](TSoundFileReason reason, std::string library = {}, std::int64_t channels = 0,
                           std::int64_t rate = 0) {
        // The error carries its own file name: in the row that passes "other" to
        // PrepareFailureMessage, the text still names "a.ogg".
        return TSoundFileError{TSoundFileErrorKind::CantOpen, reason, "a.ogg", std::move(library), channels, rate};
    };
    const auto failure = [](TPrepareError kind) { return PrepareFailureMessage({kind}, "a.ogg"); };
    // The same option text serves twice: alone it starts with a capital, and after "Can't prepare"
    // and a colon it goes on in lower case. The rate 2147483648 is one more than a signed 32-bit
    // number holds, so the rate must stay 64 bits wide to be reported.
    const struct {
        std::string Text, Expected;
    } cases[] = {
        {PrepareOptionsText({RateOutOfRange, 999}), "The sample rate must lie between 1000 and 384000 Hz."},
        {PrepareOptionsText({NormalizeWithGain}), "Normalisation and a fixed gain can't be combined: choose one."},
        {PrepareOptionsText({BadNormalizeLevel, 0.5}),
         "The normalisation level must be a number of dBFS up to 0, not 0.5."},
        {PrepareOptionsText({BadGain, -250}), "The gain must lie between -100 and 100 dB, not -250."},
        {PrepareOptionsText({BadTrimLevel, 3}), "The trim threshold must be a number of dBFS up to 0, not 3."},
        {PrepareFailureMessage({TPrepareError::BadOptions, std::nullopt, TPrepareOptionsProblem{BadGain, 101}}, "a.ogg"),
         "Can't prepare \"a.ogg\": the gain must lie between -100 and 100 dB, not 101."},
        {failure(TPrepareError::NothingAboveTrim), "Can't prepare \"a.ogg\": nothing in it lies above the trim threshold."},
        {failure(TPrepareError::TooLong), "Can't prepare \"a.ogg\": it gives more samples than a wave file can hold."},
        {failure(TPrepareError::ResampleFailed), "Can't prepare \"a.ogg\": the resampler refused it."},
        {PrepareFailureMessage({TPrepareError::Unreadable, reader(TSoundFileReason::TooManySamples)}, "other"),
         "Can't read \"a.ogg\": it holds too many samples."},
        {SoundFileErrorMessage(reader(TSoundFileReason::CantOpenFile)),
         "Can't read \"a.ogg\": it cannot be opened, or it is a folder."},
        {SoundFileErrorMessage(reader(TSoundFileReason::NotBuilt)),
         "Can't read \"a.ogg\": this build has no sound-file library."},
        {SoundFileErrorMessage(reader(TSoundFileReason::Library, "Format not recognised")),
         "Can't read \"a.ogg\": Format not recognised."},
        {SoundFileErrorMessage(reader(TSoundFileReason::Library)), "Can't read \"a.ogg\": unknown error."},
        {SoundFileErrorMessage(reader(TSoundFileReason::HeaderRate, {}, 0, 0)),
         "Can't read \"a.ogg\": the sample rate in its header is 0 Hz."},
        {SoundFileErrorMessage(reader(TSoundFileReason::HeaderRate, {}, 0, 2147483648)),
         "Can't read \"a.ogg\": the sample rate in its header, 2147483648 Hz, is more than the 2147483647 Hz a sound "
         "file may have."},
        {SoundFileErrorMessage(reader(TSoundFileReason::Layout, {}, 0, 8000)),
         "Can't read \"a.ogg\": 0 channels at 8000 Hz can't be prepared."},
        {SoundFileErrorMessage(reader(TSoundFileReason::NoSamples)), "Can't read \"a.ogg\": it holds no samples."},
        {ClippedWarning("a.ogg", 1), "\"a.ogg\": 1 sample lay beyond full scale and was clipped"},
        {ClippedWarning("a.ogg", 2), "\"a.ogg\": 2 samples lay beyond full scale and were clipped"},
    };
    // The texts are already made when the table is built; EXPECT rather than ASSERT lets one run
    // list each wrong wording.
    for (const auto& c : cases) EXPECT_EQ(c.Text, c.Expected);
}

// A damaged file's loss, and the decoders' notes, each as one line.
TEST(PrepareMessages, ReaderWarnings) {
    // The last two arguments are the decoder's first note and the number of notes in all, counting
    // that first one.
    const auto lines = [](std::optional<TSoundFileLoss> loss, std::string said = {}, std::size_t count = 0) {
        return SoundFileWarningLines({"a.mp3", std::move(loss), std::move(said), count});
    };
    using TLines = std::vector<std::string>;
    // With neither a loss nor a note there is no line at all, not an empty one.
    EXPECT_EQ(lines(std::nullopt), TLines{});
    // Times are frames divided by the rate in the fourth field: 100 / 100 gives 1.00 s, and (400 -
    // 100) / 100 gives 3.00 s lost. The false flag marks the total as an estimate, hence "about".
    EXPECT_EQ(lines(TSoundFileLoss{100, 400, false, 100, "bad frame"}),
              TLines{"\"a.mp3\": the decoder stopped after 100 frames (1.00 s) of about 400 (3.00 s lost): bad frame; "
                     "only what came before was converted"});
    // Nothing is missing from the total here, so the line gives no lost time.
    EXPECT_EQ(lines(TSoundFileLoss{400, 400, true, 100, ""}),
              TLines{"\"a.mp3\": all 400 frames were decoded, but what follows them could not be (unknown error)"});
    // A total of 0 means it is unknown, so the line leaves out both the total and the time lost,
    // which can't be worked out.
    EXPECT_EQ(lines(TSoundFileLoss{300, 0, false, 100, "lost sync"}),
              TLines{"\"a.mp3\": the decoder stopped after 300 frames (3.00 s): lost sync; only what came before was "
                     "converted"});
    // Here the total is exact, so "about" goes: (300 - 100) / 100 is 2.00 s lost. Without a reason
    // the line doesn't say that the decoder stopped.
    EXPECT_EQ(lines(TSoundFileLoss{100, 300, true, 100, std::nullopt}),
              TLines{"\"a.mp3\": only 100 of 300 frames could be decoded (2.00 s lost)"});
    EXPECT_EQ(lines(std::nullopt, "Note: junk", 1), TLines{"\"a.mp3\": the decoder said: Note: junk"});
    // Two notes less the one shown leave 1, which takes the singular "line"; the next case leaves
    // 2.
    EXPECT_EQ(lines(std::nullopt, "Note: junk", 2), TLines{"\"a.mp3\": the decoder said: Note: junk (and 1 more line)"});
    EXPECT_EQ(lines(std::nullopt, "Note: junk", 3), TLines{"\"a.mp3\": the decoder said: Note: junk (and 2 more lines)"});
}
