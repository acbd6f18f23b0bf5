/*
 * Checks the convert, decode and compare commands against each other and against hand-worked
 * values, by running the real program on small generated WAV and ADP files. Each test writes its
 * inputs through Path into the fixture's folder, runs the program there with relative names, then
 * reads back status, output lines and written files. Convert comes first where streams or previews
 * are needed, since decode and compare then read what it wrote; a failed step there ends the test
 * through ASSERT. Header fields are read at fixed offsets, with the samples taken to start at byte
 * 44.
 */
#include <cstring>
#include <filesystem>

#include "cli/CliSignals.h"
#include "cli/CliTest.h"

namespace fs = std::filesystem;

namespace {

// The top byte is widened before its shift because 0x80 or more shifted by 24 does not fit a
// signed int. There is no bounds check: at + 3 must lie inside b, so the 44 bytes asserted by the
// callers just cover the last field, at 40.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Adds nothing to CliTest but a suite name; the skip when ZOVIRAVA_CLI is unset is inherited.
class DecodeTest : public CliTest {};

// The chip's output that decode gives must be what the preview promised.
TEST_F(DecodeTest, DecodingEveryWrittenStreamReproducesThePreview) {
    WriteBytes(Path("mono16.wav"), MakeWave16(1, 16000, TestSignal16(1201, 11)));
    WriteBytes(Path("stereo8.wav"), MakeWave8(2, 11025, TestSignal8(800, 12)));
    // A single sample is the shortest input here.
    WriteBytes(Path("one.wav"), MakeWave16(1, 8000, {-300}));
    fs::create_directory(Path("out"));
    // Suffix is what convert appends to the source name, so mono16 at resolution 8 in fast mode
    // gives out/mono16_8F.adp and out/mono16_8F.wav.
    struct TCase {
        const char* Settings;
        const char* Suffix;
        int BytesPerSample;
    } cases[] = {
        {"--resolution 8 --mode fast", "_8F", 1}, {"--resolution 8 --mode normal", "_8N", 1},
        {"--resolution 9 --mode fast", "_9F", 2}, {"--resolution 9 --mode normal", "_9N", 2},
        {"--resolution 8 --mode best", "_8B", 1}, {"--resolution 9 --mode best", "_9B", 2},
    };
    for (const TCase& c : cases) {
        ASSERT_EQ(
            Run(std::string("convert mono16.wav stereo8.wav one.wav --preview --output-dir out ") + c.Settings).Status,
            0);
        for (const char* source : {"mono16", "stereo8", "one"}) {
            const std::string stem = std::string("out/") + source + c.Suffix;
            SCOPED_TRACE(stem);
            // No --resolution: it comes from the name the tool gave the stream.
            const TCliRun decode = Run("decode " + stem + ".adp -o decoded.wav");
            ASSERT_EQ(decode.Status, 0) << decode.Err;
            const auto preview = ReadBytes(Path(stem + ".wav"));
            const auto decoded = ReadBytes(Path("decoded.wav"));
            ASSERT_GE(preview.size(), 44u);
            // The decoded file may be longer than the preview, but never shorter: std::equal below
            // takes no end for its second range and would read past it.
            ASSERT_GE(decoded.size(), preview.size());
            EXPECT_TRUE(std::equal(preview.begin() + 44, preview.end(), decoded.begin() + 44));
            EXPECT_EQ(Le16(decoded, 34), 8 * c.BytesPerSample);
            EXPECT_EQ(Le32(decoded, 40) % c.BytesPerSample, 0u);
            // The data size may fall short of the file's end, which leaves room for a pad byte
            // after an odd number of bytes.
            EXPECT_LE(44 + Le32(decoded, 40), decoded.size());
        }
    }
}

TEST_F(DecodeTest, HeaderTakesRateAndChannelsAndOutputsAreAtomic) {
    // 0, 0, 0 at resolution 8: first sample 00, codes 0 0, end nibble 8.
    WriteBytes(Path("s_8N.adp"), {0x00, 0x00, 0x08});
    // No nibble here is 8, so the end marker never comes.
    WriteBytes(Path("cut.adp"), {0x00, 0x77, 0x77});
    // The same three bytes are decoded in each case, so the differences in the header come from
    // the options alone; without options the result is mono at 8000.
    struct TCase {
        const char* Args;
        std::uint16_t Channels;
        std::uint32_t Rate;
    } cases[] = {
        {"", 1, 8000},
        {"--rate 22050", 1, 22050},
        {"--rate 44100 --channels 2", 2, 44100},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args);
        ASSERT_EQ(Run(std::string("decode s_8N.adp -o d.wav ") + c.Args).Status, 0);
        const auto wave = ReadBytes(Path("d.wav"));
        ASSERT_GE(wave.size(), 44u);
        EXPECT_EQ(std::memcmp(wave.data(), "RIFF", 4), 0);
        EXPECT_EQ(std::memcmp(wave.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(Le16(wave, 20), 1);
        EXPECT_EQ(Le16(wave, 22), c.Channels);
        EXPECT_EQ(Le32(wave, 24), c.Rate);
        EXPECT_EQ(Le16(wave, 32), c.Channels);          // 8-bit frames
        EXPECT_EQ(Le32(wave, 28), c.Rate * c.Channels); // byte rate
        EXPECT_EQ(Le32(wave, 40) % c.Channels, 0u);     // whole frames only
        // The RIFF size leaves out the 8 bytes of the tag and of the size itself.
        EXPECT_EQ(Le32(wave, 4) + 8, wave.size());
        EXPECT_EQ(wave[44], 128); // silence, unsigned
    }

    // A stream cut before its end marker replaces nothing.
    WriteBytes(Path("keep.wav"), {1, 2, 3});
    // The name carries no resolution suffix, unlike s_8N.adp, so the resolution is passed.
    const TCliRun cut = Run("decode cut.adp --resolution 8 -o keep.wav");
    EXPECT_EQ(cut.Status, 1);
    EXPECT_NE(cut.Err.find("cut.adp"), std::string::npos);
    EXPECT_EQ(ReadBytes(Path("keep.wav")), (std::vector<std::uint8_t>{1, 2, 3}));
    // /dev/full is not a folder, so no file can be created under it.
    const TCliRun full = Run("decode s_8N.adp -o /dev/full/x.wav");
    EXPECT_EQ(full.Status, 1);
    EXPECT_NE(full.Err.find("/dev/full/x.wav"), std::string::npos);
    // The exact listing also proves that the failed runs left no partial or temporary file behind.
    EXPECT_EQ(Dir.List(), (std::vector<std::string>{"cut.adp", "d.wav", "keep.wav", "s_8N.adp"}));
}

class CompareTest : public CliTest {};

TEST_F(CompareTest, KnownPairsGiveTheirFigures) {
    // 16-bit: A 1000 -1000 500 0, B 1100 -1000 300 0. Errors 100 0 200 0:
    // signal 1e6 + 1e6 + 250000 = 2250000, noise 10000 + 40000 = 50000,
    // SNR 10 log10(45) = 16.53 dB, peak 200, mean 300 / 4 = 75.
    WriteBytes(Path("a16.wav"), MakeWave16(1, 8000, {1000, -1000, 500, 0}));
    WriteBytes(Path("b16.wav"), MakeWave16(1, 8000, {1100, -1000, 300, 0}));
    // 8-bit: A 0 10 -10 0, B 0 12 -10 -1 (unsigned bytes +128). Errors 0 2 0 1:
    // signal 200, noise 5, SNR 10 log10(40) = 16.02 dB, peak 2, mean 0.75; at
    // resolution 9 every value is 256 times as large: peak 512, mean 192.
    WriteBytes(Path("a8.wav"), MakeWave8(1, 8000, {128, 138, 118, 128}));
    WriteBytes(Path("b8.wav"), MakeWave8(1, 8000, {128, 140, 118, 127}));
    // The order of the two files matters, as A supplies the signal: with b16.wav first the signal
    // would be 2300000 and the SNR 10 log10(46) = 16.63 dB.
    struct TCase {
        const char* Args;
        const char* Figures;
    } cases[] = {
        {"a16.wav b16.wav", "SNR 16.53 dB, peak error 200, mean error 75.000 (4 samples)"},
        {"a16.wav a16.wav", "SNR inf dB, peak error 0, mean error 0.000 (4 samples)"},
        {"a8.wav b8.wav --resolution 8", "SNR 16.02 dB, peak error 2, mean error 0.750 (4 samples)"},
        {"a8.wav b8.wav", "SNR 16.02 dB, peak error 512, mean error 192.000 (4 samples)"},
        {"b8.wav b8.wav --resolution 8", "SNR inf dB, peak error 0, mean error 0.000 (4 samples)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args);
        const TCliRun run = Run(std::string("compare ") + c.Args);
        EXPECT_EQ(run.Status, 0) << run.Err;
        // Comparing the whole list also demands that files of equal length give one line and no
        // remark.
        EXPECT_EQ(run.OutLines(), std::vector<std::string>{c.Figures});
    }
    // The first four samples equal a16.wav. Had the two extra 7s been counted as errors, the SNR
    // could not be infinite.
    WriteBytes(Path("long.wav"), MakeWave16(1, 8000, {1000, -1000, 500, 0, 7, 7}));
    const TCliRun longer = Run("compare long.wav a16.wav");
    EXPECT_EQ(longer.Status, 0);
    ASSERT_EQ(longer.OutLines().size(), 2u);
    EXPECT_EQ(longer.OutLines()[0], "SNR inf dB, peak error 0, mean error 0.000 (4 samples)");
    EXPECT_NE(longer.OutLines()[1].find("A has 6 samples, B has 4"), std::string::npos);
}

// The report's figures are those of the preview actually written.
TEST_F(CompareTest, ConvertReportAgreesWithComparingThePreview) {
    WriteBytes(Path("v.wav"), MakeWave16(1, 16000, TestSignal16(900, 21)));
    fs::create_directory(Path("out"));
    for (const char* resolution : {"8", "9"}) {
        SCOPED_TRACE(resolution);
        const TCliRun convert = Run(std::string("convert v.wav --report --preview --mode fast "
                                                "--output-dir out --resolution ") +
                                    resolution);
        ASSERT_EQ(convert.Status, 0) << convert.Err;
        // Compare needs the resolution convert used, because the scale of the peak and mean errors
        // depends on it.
        const TCliRun compare =
            Run(std::string("compare v.wav out/v_") + resolution + "F.wav --resolution " + resolution);
        ASSERT_EQ(compare.Status, 0) << compare.Err;
        ASSERT_EQ(convert.OutLines().size(), 1u);
        ASSERT_EQ(compare.OutLines().size(), 1u);
        // The report's own quality figures follow the figures compare gives.
        const std::string report = convert.OutLines()[0];
        // If the separator is missing, find gives npos and substr keeps the whole line; the check
        // for it below then names the cause.
        EXPECT_EQ(report.substr(0, report.find("; worst 20 ms ")),
                  std::string("v.wav: resolution ") + resolution + ", fast mode: " + compare.OutLines()[0]);
        EXPECT_NE(report.find("; worst 20 ms "), std::string::npos) << report;
        EXPECT_NE(report.find(" dB, A-weighted "), std::string::npos) << report;
        EXPECT_EQ(compare.OutLines()[0].find("SNR inf"), std::string::npos); // lossy, not a copy
    }
}

} // namespace
