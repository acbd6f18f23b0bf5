// Sources that used to reach the preparation wrongly or not at all: waves of
// any layout the plain reading takes, damaged coded files, pipes, many
// channels, far higher rates, values beyond full scale, and dither.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "SoundTools.h"
#include "audio/CanonicalWaveView.h"
#include "audio/Prepare.h"
#include "audio/SoundFileReader.h"
#include "audio/SourceReader.h"
#include "audio/WaveHeader.h"
#include "core/messages/Messages.h"
#include "support/TestFiles.h"
#include "support/WholePrepare.h"
#include "support/WaveFixtures.h"

namespace {

std::vector<std::int16_t> Tone(std::size_t count) {
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::int16_t>(std::lround(12000 * std::sin(0.05 * static_cast<double>(i))));
    return out;
}

TPrepareOptions Enabled() {
    TPrepareOptions options;
    options.Enabled = true;
    return options;
}

TBytes FloatBody(const std::vector<float>& samples) {
    TBytes out(samples.size() * 4);
    std::memcpy(out.data(), samples.data(), out.size());
    return out;
}

class PrepareSourcesTest : public ::testing::Test {
protected:
    TTempDir Dir;
    std::string Write(const std::string& name, const TBytes& bytes) {
        const std::string path = Dir.File(name);
        WriteBytes(path, bytes);
        return path;
    }
};

} // namespace

// Every layout the plain reading takes, the preparation takes too, with the
// same samples: the chunk order, a second data chunk, the size a streaming
// writer leaves.
TEST_F(PrepareSourcesTest, WavesOfAnyLayoutThePlainReadingTakes) {
    const std::vector<std::int16_t> tone = Tone(1000);
    const TBytes data = Samples16Bytes(tone);
    const TBytes fmt = FmtBody(1, 1, 8000, 16);
    const std::string plain = Write("plain.wav", MakeWave16(1, 8000, tone));
    const TPreparedWave expected = PrepareSoundFile(plain, Enabled(), 16);
    ASSERT_TRUE(expected) << PrepareFailureMessage(*expected.Error, "");
    struct {
        const char* Name;
        TBytes Bytes;
    } const cases[] = {
        {"data before fmt", RiffWave({Chunk("data", data), Chunk("fmt ", fmt)})},
        {"two data chunks", RiffWave({Chunk("fmt ", fmt), Chunk("data", data), Chunk("data", Samples16Bytes({1, 2}))})},
        {"data size 0, canonical", Concat({CanonicalHeaderBytes(1, 1, 8000, 16, 0), data})},
        {"data size 0 after a LIST chunk",
         Concat({TBytes{'R', 'I', 'F', 'F'}, Le32(0), TBytes{'W', 'A', 'V', 'E'}, Chunk("fmt ", fmt),
                 Chunk("LIST", TBytes(6, 'x')), ChunkWithSize("data", 0, data)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = Write("case.wav", c.Bytes);
        // The plain reading: all 1,000 samples.
        std::unique_ptr<TFileSource> source = OpenSourceFile(path);
        ASSERT_TRUE(source);
        TWaveHeader header{};
        ReadWaveHeader(*source, header);
        EXPECT_EQ(Field(header.DataSize), 2000u);
        // The preparation: the same wave as from the plain file.
        const TPreparedWave prepared = PrepareSoundFile(*source, path, Enabled(), 16);
        ASSERT_TRUE(prepared) << PrepareFailureMessage(*prepared.Error, "");
        EXPECT_EQ(PreparedBytes(prepared), PreparedBytes(expected));
        EXPECT_TRUE(PreparedWarnings(prepared, path).empty());
    }
    // A wave that really holds no data still holds none.
    const std::string empty = Write("empty.wav", CanonicalHeaderBytes(1, 1, 8000, 16, 0));
    std::unique_ptr<TFileSource> source = OpenSourceFile(empty);
    TWaveHeader header{};
    ReadWaveHeader(*source, header);
    EXPECT_EQ(Field(header.DataSize), 0u);
}

// An extensible float wave is named a float wave, not "extensible, not PCM".
TEST_F(PrepareSourcesTest, AnExtensibleFloatWaveIsNamedFloat) {
    const std::string path = Write(
        "f.wav", RiffWave({Chunk("fmt ", ExtensibleFmtBody(1, 8000, 32, 3)), Chunk("data", FloatBody({0.5f, -0.5f}))}));
    std::unique_ptr<TFileSource> source = OpenSourceFile(path);
    TWaveHeader header{};
    ReadWaveHeader(*source, header);
    EXPECT_EQ(NotPcmMessage(path, header.FormatTag),
              "Can't convert \"" + path + "\": its sound format is IEEE float (format tag 3), not PCM.");
    const TPreparedWave prepared = PrepareSoundFile(*source, path, Enabled(), 16);
    ASSERT_TRUE(prepared) << PrepareFailureMessage(*prepared.Error, "");
    EXPECT_EQ(prepared.Wave->Size(), 44u + 4u);
}

// Values beyond full scale saturate, and the warning says how many did;
// infinities too, though they are made full scale as soon as they are read.
TEST_F(PrepareSourcesTest, ClippedSamplesAreCounted) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const struct {
        std::vector<float> Samples;
        const char* Said;
    } cases[] = {
        {{1000.0f, -1000.0f, 0.25f, 1.0f, -1.0f, 1.5f}, "3 samples lay"},
        {{kInf, 0.25f, -kInf, std::numeric_limits<float>::quiet_NaN()}, "2 samples lay"},
        {{0.5f, -kInf, 2.0f}, "2 samples lay"},
        {{kInf}, "1 sample lay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Said);
        const std::string path =
            Write("loud.wav", RiffWave({Chunk("fmt ", FmtBody(3, 1, 8000, 32)), Chunk("data", FloatBody(c.Samples))}));
        const TPreparedWave prepared = PrepareSoundFile(path, Enabled(), 16);
        ASSERT_TRUE(prepared) << PrepareFailureMessage(*prepared.Error, "");
        EXPECT_EQ(PreparedWarnings(prepared, path), std::vector<std::string>{"\"" + path + "\": " + c.Said +
                                                                             " beyond full scale and " +
                                                                             (c.Samples.size() == 1 ? "was" : "were") +
                                                                             " clipped"});
    }
    const std::string quiet = Write("quiet.wav", MakeWave16(1, 8000, Tone(100)));
    EXPECT_TRUE(PreparedWarnings(PrepareSoundFile(quiet, Enabled(), 16), quiet).empty());
}

// Dither reaches only the samples that lose bits at the kept width: an
// 8-bit source at 8 bits and digital silence come out as they went in.
TEST_F(PrepareSourcesTest, DitherOnlyWhereBitsAreLost) {
    std::vector<std::uint8_t> bytes8(2000);
    for (std::size_t i = 0; i < bytes8.size(); ++i)
        bytes8[i] = static_cast<std::uint8_t>(128 + std::lround(100 * std::sin(0.01 * static_cast<double>(i))));
    TPrepareOptions dither = Enabled();
    dither.Dither = true;
    const struct {
        const char* Name;
        TBytes Wave;
        int KeptBits;
        bool Changes;
    } cases[] = {
        {"8-bit stereo at 8 bits", MakeWave8(2, 22050, bytes8), 8, false},
        {"silence at 8 bits", MakeWave16(1, 8000, std::vector<std::int16_t>(3000, 0)), 8, false},
        {"silence at 9 bits", MakeWave16(1, 8000, std::vector<std::int16_t>(3000, 0)), 9, false},
        {"16-bit tone at 8 bits", MakeWave16(1, 8000, Tone(3000)), 8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = Write("d.wav", c.Wave);
        const TPreparedWave plain = PrepareSoundFile(path, Enabled(), c.KeptBits);
        const TPreparedWave dithered = PrepareSoundFile(path, dither, c.KeptBits);
        ASSERT_TRUE(plain && dithered);
        EXPECT_EQ(PreparedBytes(plain) != PreparedBytes(dithered), c.Changes);
    }
}

// A short sound taken to a far higher rate is as long as it comes out, not
// as long as a whole block of it would be.
TEST_F(PrepareSourcesTest, AShortSoundAtAFarHigherRate) {
    const std::string path = Write("slow.wav", MakeWave16(1, 8, Tone(100)));
    TPrepareOptions options = Enabled();
    options.RateHz = kMaxPrepareRateHz;
    const TPreparedWave prepared = PrepareSoundFile(path, options, 16);
    ASSERT_TRUE(prepared) << PrepareFailureMessage(*prepared.Error, "");
    EXPECT_EQ(prepared.Wave->Size(), 44u + 2u * 100u * (kMaxPrepareRateHz / 8));
}

// Files of many channels read blocks of few frames, and a resampled one
// gives, channel by channel, what a resampler of that channel alone gives.
TEST_F(PrepareSourcesTest, ManyChannelsAreResampledAsEachAlone) {
    constexpr std::uint16_t channels = 40;
    std::vector<std::int16_t> samples;
    const std::vector<std::int16_t> tone = Tone(3000);
    for (std::size_t f = 0; f < 3000; ++f)
        for (std::uint16_t c = 0; c < channels; ++c)
            samples.push_back(c % 2 ? tone[f] : static_cast<std::int16_t>(-tone[f] / (c + 1)));
    const std::string many = Write("many.wav", MakeWave16(channels, 44100, samples));
    EXPECT_EQ(SoundFileBlockFrames(channels), kSoundFileBlockSamples / channels);
    EXPECT_EQ(SoundFileBlockFrames(1024), 128u);
    TPrepareOptions options = Enabled();
    options.RateHz = 8000;
    const TPreparedWave prepared = PrepareSoundFile(many, options, 16);
    ASSERT_TRUE(prepared) << PrepareFailureMessage(*prepared.Error, "");
    const std::vector<std::uint8_t> all = PreparedBytes(prepared);
    for (const std::uint16_t c : {0, 1, 39}) {
        SCOPED_TRACE(c);
        std::vector<std::int16_t> alone;
        for (std::size_t f = 0; f < 3000; ++f) alone.push_back(samples[f * channels + c]);
        const TPreparedWave one = PrepareSoundFile(Write("one.wav", MakeWave16(1, 44100, alone)), options, 16);
        ASSERT_TRUE(one);
        const std::vector<std::uint8_t> oneBytes = PreparedBytes(one);
        const std::size_t frames = (oneBytes.size() - 44) / 2;
        ASSERT_EQ(prepared.Wave->Size() - 44, frames * 2 * channels);
        for (std::size_t f = 0; f < frames; ++f) {
            const std::size_t at = 44 + 2 * (f * channels + c);
            ASSERT_EQ(all[at] | all[at + 1] << 8, oneBytes[44 + 2 * f] | oneBytes[45 + 2 * f] << 8)
                << "frame " << f;
        }
    }
}

#ifndef _WIN32 // no FIFOs in a Windows folder
// A stream is kept up to its limit and no further; what it held is served.
TEST_F(PrepareSourcesTest, AStreamIsReadUpToItsLimit) {
    const std::string fifo = Dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::size_t written : {std::size_t{3000}, std::size_t{5000}, std::size_t{3u << 20}}) {
        SCOPED_TRACE(written);
        std::thread writer([&] {
            const int fd = open(fifo.c_str(), O_WRONLY);
            std::vector<std::uint8_t> bytes(written);
            for (std::size_t i = 0; i < written; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
            for (std::size_t at = 0; at < written;) {
                const ssize_t n = write(fd, bytes.data() + at, written - at);
                if (n <= 0) break;
                at += static_cast<std::size_t>(n);
            }
            close(fd);
        });
        const std::uint64_t limit = written == 3000 ? 4000 : written == 5000 ? 4000 : (2u << 20) + 5;
        std::unique_ptr<TFileSource> source = OpenSourceFile(fifo, limit);
        writer.join();
        ASSERT_TRUE(source);
        EXPECT_EQ(source->CutShort(), written > limit);
        EXPECT_EQ(source->Size(), std::min<std::uint64_t>(written, limit));
        // Reads across pieces give the bytes as written.
        const std::uint64_t at = source->Size() > 1000 ? source->Size() - 1000 : 0;
        std::vector<std::uint8_t> tail(1500);
        ASSERT_EQ(source->ReadAt(at, tail.data(), tail.size()), source->Size() - at);
        for (std::size_t i = 0; i < source->Size() - at; ++i)
            ASSERT_EQ(tail[i], static_cast<std::uint8_t>((at + i) * 7)) << i;
    }
}
#endif

// A damaged coded file gives what decodes and says what was lost; the
// decoders' own notes come back as one line naming the file, never on
// stderr; a file that gives nothing fails.
TEST_F(PrepareSourcesTest, DamagedCodedFilesGiveWhatDecodes) {
    if (!HaveTool("flac") || !HaveTool("ffmpeg")) GTEST_SKIP() << "needs flac and ffmpeg";
    const std::string twin = Write("twin.wav", MakeWave16(1, 44100, Tone(176400)));
    const std::string flac = Dir.File("tone.flac"), mp3 = Dir.File("tone.mp3");
    ASSERT_TRUE(RunTool("flac -s -f -o " + Quoted(flac) + " " + Quoted(twin)));
    ASSERT_TRUE(RunTool("ffmpeg -loglevel quiet -y -i " + Quoted(twin) + " " + Quoted(mp3)));
    TBytes cut = ReadBytes(flac);
    cut.resize(cut.size() / 2);
    TBytes junk = ReadBytes(flac);
    for (int i = 0; i < 5000; ++i) junk.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    TBytes mangled = ReadBytes(mp3);
    for (std::size_t i = 0; i < 2000; ++i) mangled[mangled.size() / 2 + i] = static_cast<std::uint8_t>(i * 131 + 7);
    const struct {
        const char* Name;
        TBytes Bytes;
        const char* Warning; // the start of the first warning after the file's name
        bool Chatter;        // a second warning with what the decoder said
    } cases[] = {
        {"cut.flac", cut, "the decoder stopped after ", false},
        {"junk.flac", junk, "all 176400 frames were decoded", false},
        {"mangled.mp3", mangled, "the decoder stopped after ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = Write(c.Name, c.Bytes);
        testing::internal::CaptureStderr();
        const TPreparedWave prepared = PrepareSoundFile(path, Enabled(), 16);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_TRUE(prepared) << PrepareFailureMessage(*prepared.Error, "");
        EXPECT_GT(prepared.Wave->Size(), 44u + 2 * 40000);
        const std::vector<std::string> warnings = PreparedWarnings(prepared, path);
        ASSERT_EQ(warnings.size(), c.Chatter ? 2u : 1u);
        const std::string head = "\"" + path + "\": ";
        EXPECT_EQ(warnings[0].rfind(head + c.Warning, 0), 0u) << warnings[0];
        if (c.Chatter) {
            EXPECT_EQ(warnings[1].rfind(head + "the decoder said: ", 0), 0u);
        }
        for (const std::string& w : warnings) EXPECT_EQ(w.find('\n'), std::string::npos);
    }
    for (const TBytes& nothing : {TBytes{}, TBytes{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0}}) {
        const std::string path = Write("nothing.mp3", nothing);
        testing::internal::CaptureStderr();
        const TPreparedWave prepared = PrepareSoundFile(path, Enabled(), 16);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_FALSE(prepared);
        const std::string text = PrepareFailureMessage(*prepared.Error, path);
        EXPECT_EQ(text.rfind("Can't read \"" + path + "\": ", 0), 0u) << text;
        EXPECT_EQ(text.find("regular file"), std::string::npos) << text;
    }
}
