/*
 * Reads real sound files from disk and compares them with a known 16-bit wave. TwinSamples
 * supplies that reference; the tests write their files into the fixture's temporary folder,
 * convert some with command-line encoders, and read them back through ReadSoundFile,
 * DescribeSoundFile or PrepareSoundFile. Lossless kinds are compared sample by sample, lossy ones
 * through AlignedSnrDb, which first finds the delay of the decoded sound and then measures the
 * noise. Where an encoder is not installed, the test fails, is skipped or leaves out that part,
 * depending on the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "SoundTools.h"
#include "audio/Prepare.h"
#include "audio/SoundFileReader.h"
#include "core/messages/Messages.h"
#include "support/TestFiles.h"
#include "support/WholePrepare.h"

namespace {

// Half a second of two tones at 48 kHz stereo, different in each channel.
std::vector<std::int16_t> TwinSamples() {
    // Interleaved, 48000 values in all. The first channel stays within 9000 + 6000 = 15000, so
    // nothing clips.
    std::vector<std::int16_t> out;
    for (int i = 0; i < 24000; ++i) {
        const double t = i / 48000.0;
        out.push_back(static_cast<std::int16_t>(std::lround(9000 * std::sin(2 * std::numbers::pi * 440 * t) +
                                                            6000 * std::sin(2 * std::numbers::pi * 1234 * t))));
        out.push_back(static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * std::numbers::pi * 660 * t))));
    }
    return out;
}

std::vector<std::int16_t> As16Bits(const TSoundFile& sound) { return ToInt16(sound.Samples, 16, false); }

// SNR of a lossy decoding against the twin at the delay (within +-1500
// frames) where a stretch of the first channel matches best; the first and
// last 2000 frames, where encoders fade in and pad, are left out.
double AlignedSnrDb(const std::vector<std::int16_t>& twin, const std::vector<std::int16_t>& decoded, int channels) {
    const long frames = static_cast<long>(twin.size()) / channels;
    const long decodedFrames = static_cast<long>(decoded.size()) / channels;
    // Frames outside the sound read as 0, so a lag may reach past either end without indexing out
    // of range.
    auto at = [&](const std::vector<std::int16_t>& v, long frame, int c) {
        return frame >= 0 && frame < static_cast<long>(v.size()) / channels ? double(v[frame * channels + c]) : 0.0;
    };
    // A positive lag means that the decoded sound is late. The first channel's 440 and 1234 Hz
    // together repeat only after 24000 frames, so just one lag in the range can match exactly; the
    // second channel's 660 Hz tone repeats every 800 frames and would match at several.
    long bestLag = 0;
    double bestError = 1e300;
    for (long lag = -1500; lag <= 1500; ++lag) {
        double error = 0;
        for (long f = 4000; f < 8000; ++f) error += std::pow(at(twin, f, 0) - at(decoded, f + lag, 0), 2);
        if (error < bestError) bestError = error, bestLag = lag;
    }
    double signal = 0, noise = 0;
    // For 24000 frames this covers 2000 to 21999, or less where the decoded sound ends earlier.
    for (long f = 2000; f < frames - 2000 && f + bestLag < decodedFrames; ++f)
        for (int c = 0; c < channels; ++c) {
            signal += std::pow(at(twin, f, c), 2);
            noise += std::pow(at(twin, f, c) - at(decoded, f + bestLag, c), 2);
        }
    // Noise with a thousandth of the signal's power gives 30 dB. Without noise the division is
    // avoided and 200 is returned, which lies above each limit used in this test program's table.
    return noise == 0 ? 200 : 10 * std::log10(signal / noise);
}

class SoundFileReaderTest : public ::testing::Test {
protected:
    // Google Test builds a new fixture object for each test, so each has a TTempDir of its own.
    TTempDir Dir;
};

} // namespace

// Every kind of file made from one 16-bit wave reads back as that wave:
// exactly for the lossless kinds, within the codec's noise for the lossy ones.
TEST_F(SoundFileReaderTest, EachKindReadsAsItsSixteenBitTwin) {
    const std::vector<std::int16_t> twin = TwinSamples();
    const std::string twinPath = Dir.File("twin.wav");
    WriteBytes(twinPath, MakeWave16(2, 48000, twin));
    const std::string in = Quoted(twinPath);
    // The -D option keeps sox from adding dither, so the differences in its files come from
    // rounding alone.
    struct {
        const char* Kind;
        const char* Tool;
        std::string Command; // {out} is the file to make
        const char* File;
        // An 8-bit step spans 256 of the 16-bit values, and rounding to the nearest one misses by
        // at most half of that, 128.
        int MaxDifference; // for the lossless kinds
        double MinSnrDb;   // for the lossy ones (0: lossless)
    } const cases[] = {
        {"16-bit WAV", "sox", "", "twin.wav", 0, 0},
        {"8-bit WAV", "sox", "sox -D " + in + " -b 8 -e unsigned-integer {out}", "u8.wav", 128, 0},
        {"24-bit extensible WAV", "sox", "sox -D " + in + " -b 24 {out}", "s24.wav", 0, 0},
        {"32-bit WAV", "sox", "sox -D " + in + " -b 32 -e signed-integer {out}", "s32.wav", 0, 0},
        {"float WAV", "sox", "sox -D " + in + " -b 32 -e floating-point {out}", "f32.wav", 0, 0},
        {"double WAV", "sox", "sox -D " + in + " -b 64 -e floating-point {out}", "f64.wav", 0, 0},
        {"AIFF", "sox", "sox -D " + in + " {out}", "s16.aiff", 0, 0},
        {"FLAC", "flac", "flac -s -f -o {out} " + in, "s16.flac", 0, 0},
        {"Ogg Vorbis", "oggenc", "oggenc -Q -q 6 -o {out} " + in, "q6.ogg", 0, 30},
        {"Ogg Opus", "opusenc", "opusenc --quiet --bitrate 128 " + in + " {out}", "b128.opus", 0, 30},
        {"MP3", "ffmpeg", "ffmpeg -loglevel error -y -i " + in + " -b:a 192k {out}", "b192.mp3", 0, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        // A missing tool fails the test, yet the remaining rows still run.
        if (!HaveTool(c.Tool)) {
            ADD_FAILURE() << c.Tool << " is not installed (scripts/install-deps.sh)";
            continue;
        }
        const std::string path = Dir.File(c.File);
        if (!c.Command.empty()) {
            std::string command = c.Command;
            // 5 is the length of {out}. A command without that mark would make find return npos
            // and replace throw.
            command.replace(command.find("{out}"), 5, Quoted(path));
            ASSERT_TRUE(RunTool(command)) << command;
        }
        const TSoundFileResult r = ReadSoundFile(path);
        ASSERT_TRUE(r) << SoundFileErrorMessage(*r.Error);
        EXPECT_EQ(r.Sound.Channels, 2);
        EXPECT_EQ(r.Sound.SampleRate, 48000u);
        const std::vector<std::int16_t> got = As16Bits(r.Sound);
        if (c.MinSnrDb == 0) {
            // Has to stop the test on a mismatch, because the loop below indexes got up to the
            // length of twin.
            ASSERT_EQ(got.size(), twin.size());
            int worst = 0;
            for (std::size_t i = 0; i < twin.size(); ++i) worst = std::max(worst, std::abs(got[i] - twin[i]));
            EXPECT_LE(worst, c.MaxDifference);
        } else {
            const double snr = AlignedSnrDb(twin, got, 2);
            EXPECT_GT(snr, c.MinSnrDb);
            // Goes into the test report under a key such as snr_db_q6.ogg, so the measured margin
            // can be read there even when the test passes.
            RecordProperty(std::string("snr_db_") + c.File, std::to_string(snr));
            RecordProperty(std::string("frames_") + c.File, std::to_string(got.size() / 2));
        }
    }
}

// With nothing asked but the preparation itself, a 16-bit wave comes out as
// the very same file: the coder sees what it saw without preparation.
TEST_F(SoundFileReaderTest, PreparingA16BitWaveWithNoStepGivesTheSameFile) {
    // Ten values make whole frames for one channel and for two. They include both 16-bit limits
    // and small ones such as 7 that rounding to 8 bits would lose.
    const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 12345, -12345, 256, -129, 7};
    for (const std::uint16_t channels : {1, 2}) {
        const std::vector<std::uint8_t> wave = MakeWave16(channels, 22050, samples);
        const std::string path = Dir.File("plain.wav");
        WriteBytes(path, wave);
        TPrepareOptions options;
        options.Enabled = true;
        for (const int kept : {8, 9}) {
            const TPreparedWave p = PrepareSoundFile(path, options, kept);
            ASSERT_TRUE(p) << PrepareFailureMessage(*p.Error, path);
            // The whole file is compared, header included, and the kept width must leave no trace
            // in it.
            EXPECT_EQ(PreparedBytes(p), wave) << channels << " channels, " << kept << " bits";
        }
    }
}

TEST_F(SoundFileReaderTest, FailuresNameTheFile) {
    const std::string missing = Dir.File("missing.flac");
    const std::string text = Dir.File("notes.wav");
    WriteBytes(text, {'h', 'e', 'l', 'l', 'o', '\n'});
    const std::string empty = Dir.File("empty.wav");
    // A wave with a header but no samples, which must be told apart from a file that cannot be
    // opened.
    WriteBytes(empty, MakeWave16(1, 8000, {}));
    struct {
        std::string Path;
        TSoundFileErrorKind Kind;
        std::string Message;
    } cases[] = {
        {missing, TSoundFileErrorKind::CantOpen, "Can't read \"" + missing + "\": it cannot be opened, or it is a folder."},
        {text, TSoundFileErrorKind::CantOpen, "Can't read \"" + text + "\": Format not recognised."},
        {empty, TSoundFileErrorKind::NoSamples, "Can't read \"" + empty + "\": it holds no samples."},
        {Dir.Folder(), TSoundFileErrorKind::CantOpen, ""},
    };
    if (HaveTool("flac")) {
        // A FLAC file cut in half: what decodes is kept, and the loss is said.
        const std::string twin = Dir.File("twin.wav"), flac = Dir.File("cut.flac");
        WriteBytes(twin, MakeWave16(2, 48000, TwinSamples()));
        ASSERT_TRUE(RunTool("flac -s -f -o " + Quoted(flac) + " " + Quoted(twin)));
        std::vector<std::uint8_t> bytes = ReadBytes(flac);
        bytes.resize(bytes.size() / 2);
        WriteBytes(flac, bytes);
        const TSoundFileResult r = ReadSoundFile(flac);
        ASSERT_TRUE(r);
        EXPECT_GT(r.Sound.Frames(), 0u);
        EXPECT_LT(r.Sound.Frames(), 24000u);
        ASSERT_FALSE(r.Warnings.empty());
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // warning begins with the quoted path and leaves the rest of its wording open.
        EXPECT_EQ(r.Warnings[0].rfind("\"" + flac + "\": ", 0), 0u) << r.Warnings[0];
    }
    for (const auto& c : cases) {
        const TSoundFileResult r = ReadSoundFile(c.Path);
        // Must stop here if the read succeeds, since the lines below dereference Error.
        ASSERT_FALSE(r) << c.Path;
        EXPECT_EQ(r.Error->Kind, c.Kind) << c.Path;
        // The folder's row has no text to compare, so just its kind and the line break check below
        // apply.
        if (!c.Message.empty()) {
            EXPECT_EQ(SoundFileErrorMessage(*r.Error), c.Message);
        }
        EXPECT_EQ(SoundFileErrorMessage(*r.Error).find('\n'), std::string::npos);
    }
    // Describing a missing file must fail with the same text as reading it; row 0 is that file.
    EXPECT_EQ(SoundFileErrorMessage(*DescribeSoundFile(missing).Error), cases[0].Message);
}

TEST_F(SoundFileReaderTest, DescriptionOfAFlacFile) {
    if (!HaveTool("flac")) GTEST_SKIP() << "flac is not installed";
    const std::string twin = Dir.File("twin.wav"), flac = Dir.File("twin.flac");
    WriteBytes(twin, MakeWave16(2, 48000, TwinSamples()));
    ASSERT_TRUE(RunTool("flac -s -f -o " + Quoted(flac) + " " + Quoted(twin)));
    const TSoundFileDescription d = DescribeSoundFile(flac);
    ASSERT_TRUE(d);
    // 24000 frames at 48000 Hz last half a second, written as 0:00.500.
    EXPECT_EQ(d.Lines, (std::vector<std::string>{"Format: FLAC (Free Lossless Audio Codec)",
                                                 "Encoding: Signed 16 bit PCM", "Sample rate: 48000 Hz",
                                                 "Channels: 2 (Stereo)", "Frames: 24000", "Duration: 0:00.500"}));
}

TEST_F(SoundFileReaderTest, MixingWhileReadingGivesTheMeanOfTheChannels) {
    const std::string path = Dir.File("twin.wav");
    WriteBytes(path, MakeWave16(2, 48000, TwinSamples()));
    // Not const, because MixDownToMono below changes its samples in place.
    TSoundFileResult stereo = ReadSoundFile(path);
    const TSoundFileResult mono = ReadSoundFile(path, true);
    ASSERT_TRUE(stereo);
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono.Sound.Channels, 1);
    EXPECT_EQ(mono.Sound.SampleRate, 48000u);
    MixDownToMono(stereo.Sound.Samples, 2);
    // Compared without tolerance, so mixing while reading must round exactly as MixDownToMono
    // does.
    EXPECT_EQ(mono.Sound.Samples, stereo.Sound.Samples);
    const std::vector<std::int16_t> twin = TwinSamples();
    // Frame 100 of the stereo wave is made of values 200 and 201. Working from the reference
    // itself reveals an error that both ways of mixing might share.
    EXPECT_FLOAT_EQ(mono.Sound.Samples[100], (twin[200] + twin[201]) / 2.0f / 32768.0f);
}
