// What the runs do with bad sources and bad destinations: a clear message, the
// next entry converted, no earlier file damaged and no temporary file left.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/Paths.h"
#include "core/run/RunConversion.h"
#include "support/RecordingHost.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Some tests patch copies of this header by byte offset: channels at 22, rate at 24, data size at
// 40. MakeWave16 has to keep the plain 44-byte header for those offsets to hold.
const Bytes kGood = MakeWave16(1, 8000, {0, 1000, -1000, 2000, 0});

// Works on its own copy, so the shared kGood stays as it is. The value is stored low byte first,
// as RIFF fields are: 8000 (0x1F40) becomes 40 1F 00 00. The last byte, at offset + 3, has to lie
// inside the vector.
Bytes WithUint32At(Bytes bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

// settings has to stay declared above host: members are initialised in that order, and host is
// constructed from settings.
struct FaultFixture : ::testing::TestWithParam<TOutputFormat> {
    TTempDir dir;
    TConversionSettings settings;
    TRecordingHost host{settings};
    TPlaylist playlist;

    void SetUp() override { settings.Format = GetParam(); }
    // These endings hold for 8 bits and, for ADPCM, normal mode: "a" gives a_8P.pcm or a_8N.adp. A
    // test that sets another resolution or mode cannot use this helper.
    std::string Binary(const std::string& base) const {
        return base + (GetParam() == TOutputFormat::Pcm ? "_8P.pcm" : "_8N.adp");
    }
    TPlaylistEntry& Add(const std::string& name, const Bytes& bytes) {
        WriteBytes(dir.File(name), bytes);
        return AppendPlaylistEntry(playlist, name, dir.File(name));
    }
    void Run() { RunConversion(settings, playlist, host); }
    // rfind from position 0 can match only at the start of the name, so this is a prefix test. The
    // prefix has to follow the one used for temporary files, or the check would pass whatever is
    // left behind.
    bool NoTemporaryFiles() const {
        for (const auto& e : fs::recursive_directory_iterator(dir.Path()))
            if (e.path().filename().string().rfind(".zovirava-", 0) == 0) return false;
        return true;
    }
};

} // namespace

// The lambda ends the test names in Pcm or Adpcm instead of an index.
INSTANTIATE_TEST_SUITE_P(BothRuns, FaultFixture, ::testing::Values(TOutputFormat::Adpcm, TOutputFormat::Pcm),
                         [](const auto& info) { return info.param == TOutputFormat::Pcm ? "Pcm" : "Adpcm"; });

#ifndef _WIN32
TEST_P(FaultFixture, FullDiskIsReportedAndTheNextFileIsStillConverted) {
    Add("a.wav", kGood);
    Add("b.wav", kGood);
    // /dev/full can be opened, but writing to it fails with "no space left", so the disk is full
    // for the first binary alone.
    fs::create_symlink("/dev/full", dir.Path() / Binary("a"));
    Run();
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_NE(host.Messages[0].find(dir.File(Binary("a"))), std::string::npos) << host.Messages[0];
    // The link was there before the run, so cleaning up after the failed write must not remove it.
    EXPECT_TRUE(fs::is_symlink(dir.Path() / Binary("a")));
    EXPECT_TRUE(FileExists(dir.File(Binary("b"))));
    EXPECT_TRUE(NoTemporaryFiles());
}

TEST_P(FaultFixture, FullDiskUnderTheListingKeepsTheBinary) {
    Add("a.wav", kGood);
    // Here only the listing leads to the full device. Its failure costs one message and must leave
    // the binary in place.
    fs::create_symlink("/dev/full", dir.Path() / (GetParam() == TOutputFormat::Pcm ? "a_8P.asm" : "a_8N.asm"));
    Run();
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_NE(host.Messages[0].find("asm"), std::string::npos) << host.Messages[0];
    EXPECT_TRUE(FileExists(dir.File(Binary("a"))));
    EXPECT_TRUE(NoTemporaryFiles());
}
#endif

TEST_P(FaultFixture, DestinationThroughARegularFileCannotBeCreated) {
    Add("a.wav", kGood);
    WriteBytes(dir.File("plain"), {1});
    settings.FollowSourceFolder = false;
    // "plain" is a file, so no folder "sub" can be made beneath it.
    settings.DestinationFolder = dir.File("plain") + kPathSeparator + "sub";
    Run();
    const std::string path = dir.File("plain") + kPathSeparator + "sub" + kPathSeparator + Binary("a");
    // Both runs say so; the PCM run then goes on with the next entry.
    EXPECT_EQ(host.Messages, std::vector<std::string>{"Can't creat file \"" + path + "\"."});
    EXPECT_EQ(ReadBytes(dir.File("plain")), Bytes{1});
}

TEST_P(FaultFixture, SourceThatIsAFolderIsNotFound) {
    // The path exists and ends in .wav, so a bare check for existence would let it through.
    fs::create_directories(dir.Path() / "folder.wav");
    AppendPlaylistEntry(playlist, "folder.wav", dir.File("folder.wav"));
    Add("b.wav", kGood);
    Run();
    ASSERT_FALSE(host.Messages.empty());
    EXPECT_EQ(host.Messages[0], "Can't find file \"" + dir.File("folder.wav") + "\".");
    // The PCM run goes on to b.wav, while the ADPCM run ends at the source it cannot find, so the
    // second binary is expected for PCM only.
    EXPECT_EQ(FileExists(dir.File(Binary("b"))), GetParam() == TOutputFormat::Pcm);
}

TEST_P(FaultFixture, OddNamesAreUsedLiterally) {
    // The last name would be read as directives if it ever served as a printf format; the second
    // has letters of more than one byte.
    const std::string names[] = {"with space.wav", "grüße ÄÖ.wav", "100%s%n.wav"};
    for (const auto& n : names) Add(n, kGood);
    Run();
    EXPECT_TRUE(host.Messages.empty());
    for (const auto& n : names) {
        const std::string base = n.substr(0, n.size() - 4);
        SCOPED_TRACE(base);
        EXPECT_TRUE(FileExists(dir.File(Binary(base))));
        const std::string listing = ReadText(dir.File(base + (GetParam() == TOutputFormat::Pcm ? "_8P.asm" : "_8N.asm")));
        // The listing's first line is its label, the file name without extension plus a colon, and
        // ends in CR LF.
        EXPECT_EQ(listing.substr(0, listing.find("\r\n")), base + (GetParam() == TOutputFormat::Pcm ? "_8P:" : "_8N:"));
    }
}

TEST_P(FaultFixture, DataSizeBeyondTheFileIsCutToWhatTheFileHolds) {
    // 4 GiB announced, five samples present.
    Add("huge.wav", WithUint32At(kGood, 40, 0xFFFFFFFFu));
    Add("same.wav", kGood);
    Run();
    EXPECT_TRUE(host.Messages.empty());
    // same.wav has the same samples under a truthful size, so equal binaries show that nothing
    // past the fifth sample was coded.
    EXPECT_EQ(ReadBytes(dir.File(Binary("huge"))), ReadBytes(dir.File(Binary("same"))));
}

TEST_P(FaultFixture, UnconvertibleSourcesAreRefusedAndTheRunGoesOn) {
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"deep24.wav", MakeWave(1, 8000, 24, Bytes(30, 7))},
        {"deep32.wav", MakeWave(1, 8000, 32, Bytes(40, 7))},
        {"float.wav", MakeWave(1, 8000, 32, Bytes(40, 0), 3)},
        {"alaw.wav", MakeWave(1, 8000, 8, Bytes(40, 0x55), 6)},
    };
    for (const auto& c : cases) {
        // The single byte 42 stands in for an earlier output and is planted before the run, so any
        // overwriting shows up below.
        WriteBytes(dir.File(Binary(std::string(c.name).substr(0, std::string(c.name).size() - 4))), {42});
        Add(c.name, c.bytes);
    }
    // Queued last, so its binary proves that none of the refusals ended the run.
    Add("fine.wav", kGood);
    Run();
    EXPECT_TRUE(FileExists(dir.File(Binary("fine"))));
    for (const auto& c : cases) {
        const std::string base = std::string(c.name).substr(0, std::string(c.name).size() - 4);
        SCOPED_TRACE(base);
        // A refused source never replaces an earlier output of its name.
        EXPECT_EQ(ReadBytes(dir.File(Binary(base))), Bytes{42});
    }
    EXPECT_GE(host.Messages.size(), 1u);
    // Each message has to be the bit-depth text or name a path in the test folder; how many there
    // are is left open beyond the first.
    for (const auto& m : host.Messages) {
        const bool known = m.rfind("The bits per sample must be 16 or 8 bits.", 0) == 0 ||
                           m.find(dir.Folder()) != std::string::npos;
        EXPECT_TRUE(known) << m;
    }
    EXPECT_TRUE(NoTemporaryFiles());
}

TEST_P(FaultFixture, SourcesWithoutDataGiveAnEmptyFrameOrNothing) {
    const Bytes shortHeader = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    for (const auto& [name, bytes] : {std::pair<std::string, Bytes>{"empty.wav", {}},
                                      {"nodata.wav", MakeWave16(1, 8000, {})},
                                      {"short.wav", shortHeader}}) {
        SCOPED_TRACE(name);
        // One fixture serves all three cases. Without clearing messages and playlist, earlier
        // sources would be converted again and their messages counted here.
        host.Messages.clear();
        playlist = TPlaylist();
        const std::string base = name.substr(0, name.size() - 4);
        WriteBytes(dir.File(Binary(base)), {42});
        Add(name, bytes);
        Run();
        if (GetParam() == TOutputFormat::Pcm && name != "short.wav") {
            // The PCM frame of no samples is a valid file.
            EXPECT_EQ(ReadBytes(dir.File(Binary(base))), (Bytes{0x80, 0x00, 0xFF}));
            EXPECT_TRUE(host.Messages.empty());
        } else if (GetParam() == TOutputFormat::Adpcm) {
            const Bytes out = ReadBytes(dir.File(Binary(base)));
            // ADPCM may go either way: a new output replaces the 42, or the 42 stays and exactly
            // one message names the source.
            if (out == Bytes{42}) {
                ASSERT_EQ(host.Messages.size(), 1u);
                EXPECT_NE(host.Messages[0].find(dir.File(name)), std::string::npos) << host.Messages[0];
            }
        }
    }
    EXPECT_TRUE(NoTemporaryFiles());
}

TEST_P(FaultFixture, ZeroChannelsOrRateStillConvert) {
    Bytes noChannels = kGood;
    // Bytes 22 and 23 hold the channel count, and the four from 24 the rate. A zero in either must
    // neither stop the run nor raise a message.
    noChannels[22] = noChannels[23] = 0;
    Add("nochan.wav", noChannels);
    Add("norate.wav", WithUint32At(kGood, 24, 0));
    Run();
    EXPECT_TRUE(host.Messages.empty());
    EXPECT_TRUE(FileExists(dir.File(Binary("nochan"))));
    EXPECT_TRUE(FileExists(dir.File(Binary("norate"))));
}
