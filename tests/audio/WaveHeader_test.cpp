/*
 * Checks how a sound source is typed, recognised and described, and how the reader finds format
 * and samples in files on disk. The plain TEST cases work in memory, mostly on 44-byte headers;
 * the WaveReaderTest cases write a file, then either open it and call ReadWaveHeader or go through
 * Load. Three outcomes recur: a plain 44-byte layout keeps its header bytes, a RIFF/WAVE file with
 * chunks in another arrangement gets a rebuilt canonical header, and what has no usable fmt chunk
 * is read raw with its data at offset 44. Most tests loop over a table, and SCOPED_TRACE names the
 * row that failed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "AudioTestSupport.h"
#include "base/Paths.h"
#include "core/run/Playlist.h"

namespace {

// Used by the tests that need real files; the tests that only look at bytes or names in memory are
// plain TEST cases without it.
class WaveReaderTest : public ::testing::Test, public TAudioTest {};

// One channel reads as Mono and two as Stereo; other counts, 0 included, appear as the bare
// number. The last row sets rate, width and channels to their largest values, so a signed or
// narrowed conversion on the way to the text would show.
TEST(DescribeSource, WaveHeadersShowRateWidthAndChannels) {
    struct {
        std::uint16_t Tag;
        std::uint32_t Rate;
        std::uint16_t Bits;
        std::uint16_t Channels;
        const char* Detail;
    } const cases[] = {
        {1, 22050, 8, 1, "22050 ?8-bits ?Mono"},
        {1, 32000, 16, 2, "32000 ?16-bits ?Stereo"},
        {1, 8000, 16, 6, "8000 ?16-bits ?6"},
        {1, 8000, 8, 0, "8000 ?8-bits ?0"},
        // the format tag is not looked at: float and extensible read the same
        {3, 44100, 32, 2, "44100 ?32-bits ?Stereo"},
        {65534, 48000, 24, 1, "48000 ?24-bits ?Mono"},
        {1, 4294967295u, 65535, 65535, "4294967295 ?65535-bits ?65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Detail);
        // The helper takes channels before rate, unlike the order of the table's columns. The data
        // size is 0 because the description does not depend on it.
        const TWaveHeader header = HeaderOf(CanonicalHeaderBytes(c.Tag, c.Channels, c.Rate, c.Bits, 0));
        const TSourceDescription d = DescribeSource("a.wav", "wav", header, "/x/a.wav");
        EXPECT_EQ(d.FormatText, "Sound Format: PCM WAVE");
        EXPECT_EQ(d.DetailText, c.Detail);
    }
}

TEST(DescribeSource, OtherSourcesShowTheirUpperCasedType) {
    // Valid in every field except the ids at bytes 8 to 15, so only the spelling of those ids can
    // make the source count as no wave.
    TBytes lowerCase = CanonicalHeaderBytes(1, 1, 8000, 8, 0);
    std::memcpy(lowerCase.data() + 8, "wavefmt ", 8);
    struct {
        const char* Name;
        const char* Type;
        TBytes Header;
        const char* Format;
    } const cases[] = {
        {"raw sam file", "sam", TBytes{0x80, 0x7F, 0x00, 0xFF}, "File Type:SAM"},
        {".Wav that is no wave", "Wav", TBytes(44, 0x41), "File Type:WAV"},
        {"lower-case wavefmt", "wav", lowerCase, "File Type:WAV"},
        {"zero header of a file that could not be opened", "wAv", TBytes(44, 0), "File Type:WAV"},
        {"short type kept whole", "x", TBytes{}, "File Type:X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The header alone decides here: rows typed "Wav", "wav" and "wAv" still get the File Type
        // text. Two rows have fewer than 44 bytes, so HeaderOf must accept short input.
        const TSourceDescription d = DescribeSource("ignored", c.Type, HeaderOf(c.Header), "ignored");
        EXPECT_EQ(d.FormatText, c.Format);
        EXPECT_EQ(d.DetailText, "Unknow");
    }
}

// Seven bytes are compared, "WAVEfmt". "WAVEfm  " differs at byte 14, the last one that counts,
// and fails; "WAVEfmtX" differs at byte 15 and passes.
TEST(IsWaveHeader, LooksOnlyAtBytesEightToFourteen) {
    struct {
        const char* At8;
        const char* Riff;
        bool Expected;
    } const cases[] = {
        {"WAVEfmt ", "RIFF", true},  {"WAVEfmtX", "RIFF", true}, // the blank is not examined
        {"WAVEfmt ", "RIFX", true},                              // nor is the RIFF id
        {"wavefmt ", "RIFF", false}, {"WAVEFMT ", "RIFF", false},
        {"WAVEfm  ", "RIFF", false}, {"WAVELIST", "RIFF", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Riff) + " " + c.At8);
        TBytes bytes = CanonicalHeaderBytes(1, 1, 8000, 8, 0);
        // The lengths 4 and 8 leave out the strings' terminating zero, which would otherwise
        // overwrite the first byte of the next field.
        std::memcpy(bytes.data(), c.Riff, 4);
        std::memcpy(bytes.data() + 8, c.At8, 8);
        EXPECT_EQ(IsWaveHeader(HeaderOf(bytes)), c.Expected);
    }
}

// No dot is searched for: "a.b.wave" gives "ave", not "wave". A name of three characters or fewer
// is its own type, and the empty name gives an empty type rather than an error. Case is kept;
// DescribeSource does the upper-casing.
TEST(GetEntrySource, TypeIsTheLastThreeCharactersAsTheyStand) {
    struct {
        const char* Name;
        const char* Type;
    } const cases[] = {
        {"song.wav", "wav"},
        {"Song.Wav", "Wav"},
        {"drum.SAM", "SAM"},
        {"a.b.wave", "ave"},
        {"abc", "abc"},
        {"ab", "ab"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = std::string("/some/folder/") + c.Name;
        const TEntrySource s = GetEntrySource(c.Name, path);
        EXPECT_EQ(s.SourceName, c.Name);
        EXPECT_EQ(s.SourceType, c.Type);
        EXPECT_EQ(s.SourcePath, path);
    }
}

TEST(WaveHeaderBytes, AreLittleEndianBothWays) {
    // All four bytes of each value differ, so any swapped pair changes the result.
    const TBytes bytes = CanonicalHeaderBytes(1, 2, 0x12345678, 16, 0xA1B2C3D4);
    const TWaveHeader h = HeaderOf(bytes);
    EXPECT_EQ(Field(h.SampleRate), 0x12345678u);
    EXPECT_EQ(Field(h.DataSize), 0xA1B2C3D4u);
    // The RIFF size counts everything after its own field: the other 36 header bytes plus the
    // data. The sum, 0xA1B2C3F8, still fits in 32 bits.
    EXPECT_EQ(Field(h.RiffSize), 0xA1B2C3D4u + 36);
    EXPECT_EQ(Field(h.Channels), 2);
    // 2 channels of 16 bits make 2 * 16 / 8 = 4 bytes for one sample frame.
    EXPECT_EQ(Field(h.BlockAlign), 4);
    EXPECT_EQ(HeaderBytes(h), bytes);
}

TEST_F(WaveReaderTest, MissingSourceOrFolderCannotBeOpened) {
    const std::string missing = Dir.File("no such \"file\".wav");
    // A folder with a sound file's name, so the name does not give it away. POSIX systems let a
    // folder be opened for reading, so a successful open is not proof of a file.
    const std::string folder = Dir.Folder() + "folder.wav";
    std::filesystem::create_directory(PathFromUtf8(folder));
    for (const std::string& path : {missing, folder}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(OpenSourceFile(path), nullptr);
    }
}

TEST_F(WaveReaderTest, CanonicalFileKeepsItsFirst44BytesExactly) {
    // Odd-looking fields and chunks behind the data stay as they are.
    TBytes head = CanonicalHeaderBytes(1, 1, 11025, 8, 4);
    // The byte rate at offset 28 would be 11025 for 8-bit mono at 11025 Hz. With 12345 there, a
    // header rebuilt from the format instead of copied would fail the comparison.
    const TBytes oddByteRate = Le32(12345);
    std::copy(oddByteRate.begin(), oddByteRate.end(), head.begin() + 28);
    const TBytes trailer = Chunk("LIST", TBytes(10, 'x'));
    // 36 header bytes, 4 of data and an 18-byte LIST chunk make 58, which is the 66-byte file less
    // its first 8 bytes. The size is thus truthful, and the byte rate remains the only odd field.
    const TBytes riffSize = Le32(36 + 4 + static_cast<std::uint32_t>(trailer.size()));
    std::copy(riffSize.begin(), riffSize.end(), head.begin() + 4);
    const TBytes file = Concat({head, TBytes{1, 2, 3, 4}, trailer});
    const std::string path = Write("canon.wav", file);

    std::unique_ptr<TFileSource> source = OpenSourceFile(path);
    // A null source must end the test here, since the next steps dereference it.
    ASSERT_TRUE(source);
    TWaveHeader header{};
    const TSourceLayout layout = ReadWaveHeader(*source, header);
    EXPECT_EQ(HeaderBytes(header), FirstBytes(file, 44));
    EXPECT_EQ(layout.DataOffset, 44u);
    EXPECT_EQ(layout.FileSize, file.size());
}

TEST_F(WaveReaderTest, ShortOrForeignFilesKeepTheirRawBytes) {
    TBytes random(60);
    // A fixed pattern, so every run sees the same bytes. It starts 11, 48, 85, which cannot be
    // taken for a RIFF id.
    for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<std::uint8_t>(i * 37 + 11);
    // Only the id is changed to RIFX; the fields stay little-endian and the layout plain. The id
    // alone must keep the file from being treated as RIFF/WAVE, although IsWaveHeader ignores it.
    TBytes bigEndian = CanonicalHeaderBytes(1, 1, 8000, 8, 2);
    std::memcpy(bigEndian.data(), "RIFX", 4);
    bigEndian.push_back(0x10);
    bigEndian.push_back(0x20);
    struct {
        const char* Name;
        TBytes File;
    } const cases[] = {
        {"empty", {}},
        {"ten bytes", {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A'}},
        {"raw samples", random},
        {"RIFX with a plain layout", bigEndian},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLoadedSource s = Load(Write("f.sam", c.File), 0);
        ASSERT_TRUE(s.Opened);
        EXPECT_EQ(HeaderBytes(s.Header), FirstBytes(c.File, 44));
        EXPECT_FALSE(s.IsRiffWave);
        // The offset is 44 even when the file is shorter than that, so it can lie past the end.
        EXPECT_EQ(s.DataOffset, 44u);
    }
}

// Files whose chunks are not in the plain 44-byte order all come out as the
// canonical header of their format, with the samples read from the real data.
TEST_F(WaveReaderTest, ChunkedLayoutsGiveTheCanonicalHeaderAndTheirRealData) {
    // Includes both 16-bit extremes, so a lost sign or a clipped value shows, and a wrong data
    // offset shifts the whole list.
    const std::vector<std::int16_t> samples = {0, 1000, -1000, 32767, -32768, 7};
    const TBytes data = Samples16Bytes(samples);
    const TBytes fmt = FmtBody(1, 1, 16000, 16);
    // The body is 17 bytes, so the chunk takes 8 + 17 + 1 padding byte = 26. With it between fmt
    // and data, the samples start at 12 + 24 + 26 + 8 = 70; a reader that skipped the padding
    // would land one byte early.
    const TBytes list =
        Chunk("LIST", Concat({TBytes{'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T'}, Le32(5), TBytes{'s', 'o', 'x', '!', 0}}));
    struct {
        const char* Name;
        TBytes File;
        std::uint16_t Channels;
        // Where the samples begin, added up as the 12-byte RIFF header, each whole chunk before
        // the data, padding included, and the data chunk's own 8-byte head. With data before fmt
        // that is 20, and the reader must still go on past the data to find the format.
        std::uint64_t DataOffset;
    } const cases[] = {
        {"LIST between fmt and data", RiffWave({Chunk("fmt ", fmt), list, Chunk("data", data)}), 1,
         12 + 24 + list.size() + 8},
        {"18-byte fmt and a fact chunk",
         RiffWave({Chunk("fmt ", FmtBody(1, 1, 16000, 16, Le16(0))), Chunk("fact", Le32(6)), Chunk("data", data)}), 1,
         12 + 26 + 12 + 8},
        {"odd JUNK before fmt, padded", RiffWave({Chunk("JUNK", {1, 2, 3}), Chunk("fmt ", fmt), Chunk("data", data)}),
         1, 12 + 12 + 24 + 8},
        {"extensible PCM, 40-byte fmt",
         RiffWave({Chunk("fmt ", ExtensibleFmtBody(2, 16000, 16, 1)), Chunk("data", data)}), 2, 12 + 48 + 8},
        {"data before fmt", RiffWave({Chunk("data", data), Chunk("fmt ", fmt)}), 1, 12 + 8},
        {"odd bext after fmt", RiffWave({Chunk("fmt ", fmt), Chunk("bext", {9, 9, 9, 9, 9}), Chunk("data", data)}), 1,
         12 + 24 + 14 + 8},
        {"wrong RIFF size",
         [&] {
             TBytes f = RiffWave({Chunk("fmt ", fmt), list, Chunk("data", data)});
             // The largest possible RIFF size must neither stop the walk nor reach the result: the
             // rebuilt header says 12 + 36 = 48.
             const TBytes bad = Le32(0xFFFFFFFF);
             std::copy(bad.begin(), bad.end(), f.begin() + 4);
             return f;
         }(),
         1, 12 + 24 + list.size() + 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLoadedSource s = Load(Write("chunked.wav", c.File), 9);
        ASSERT_TRUE(s.Loaded);
        EXPECT_TRUE(s.IsRiffWave);
        // The expected tag is 1 in every row, so the extensible file comes out with its
        // sub-format's tag and a plain header.
        EXPECT_EQ(HeaderBytes(s.Header),
                  CanonicalHeaderBytes(1, c.Channels, 16000, 16, static_cast<std::uint32_t>(data.size())));
        EXPECT_EQ(s.DataOffset, c.DataOffset);
        EXPECT_EQ(s.Context.Samples16, samples);
        // Counts single values, not frames: the stereo row also expects 6.
        EXPECT_EQ(s.Context.SampleCount, static_cast<std::int32_t>(samples.size()));
        EXPECT_TRUE(Host.Messages.empty());
    }
}

// Sizes that claim more than the file holds are cut to the file, and nothing
// is read or allocated for bytes that are not there.
TEST_F(WaveReaderTest, OverlongSizesAreCutToTheFile) {
    const TBytes fmt = FmtBody(1, 1, 8000, 8);
    TBytes canonicalHuge = CanonicalHeaderBytes(1, 1, 8000, 8, 0xFFFFFFFF);
    canonicalHuge.insert(canonicalHuge.end(), {10, 20, 30});
    struct {
        const char* Name;
        TBytes File;
        std::uint32_t DataSize;
        // Where no data chunk is reached, this is the end of the file: 12 + 24 + 10 = 46 for fmt
        // without data. In the last row the LIST size swallows the data chunk behind it, so the
        // offset is the file's 56 bytes and the size 0.
        std::uint64_t DataOffset;
        bool RiffWave;
    } const cases[] = {
        {"canonical, 4 GiB data size, 3 bytes", canonicalHuge, 3, 44, true},
        {"walked, 4 GiB data size, 5 bytes",
         RiffWave({Chunk("fmt ", fmt), Chunk("LIST", {}), ChunkWithSize("data", 0xFFFFFFFF, {1, 2, 3, 4, 5})}), 5,
         12 + 24 + 8 + 8, true},
        {"odd data followed by a chunk",
         RiffWave({Chunk("fmt ", FmtBody(1, 1, 8000, 8, Le16(0))), Chunk("data", {1, 2, 3}), Chunk("LIST", {})}), 3,
         12 + 26 + 8, true},
        {"fmt without data", RiffWave({Chunk("fmt ", fmt), Chunk("LIST", {1, 2})}), 0, 12 + 24 + 10, true},
        {"chunk running past the end before data",
         RiffWave({Chunk("fmt ", fmt), ChunkWithSize("LIST", 0xFFFFFFF0, {1, 2}), Chunk("data", {1})}), 0,
         12 + 24 + 10 + 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLoadedSource s = Load(Write("long.wav", c.File), 8);
        ASSERT_TRUE(s.Loaded);
        EXPECT_EQ(s.IsRiffWave, c.RiffWave);
        EXPECT_EQ(Field(s.Header.DataSize), c.DataSize);
        // Both size fields must change together: data cut to 3 bytes gives a RIFF size of 39.
        EXPECT_EQ(Field(s.Header.RiffSize), c.DataSize + 36);
        EXPECT_EQ(s.DataOffset, c.DataOffset);
        EXPECT_EQ(s.Context.SampleCount, static_cast<std::int32_t>(c.DataSize));
        // The count alone would not reveal a buffer reserved from the claimed 4 GiB, so the
        // capacity is checked too.
        EXPECT_LE(s.Context.Samples8.capacity(), 64u);
    }
}

// A RIFF/WAVE file without a usable fmt chunk is read at the fixed offsets;
// a size that the wave test would make the loader trust is still cut.
TEST_F(WaveReaderTest, RiffWithoutUsableFmtKeepsTheRawRead) {
    struct {
        const char* Name;
        TBytes File;
        // Set only where the size field gets cut. In the short fmt row the chunks are shifted, so
        // bytes 40 to 43 read as 0x02020000, far more than the 62 - 44 = 18 bytes left. The first
        // row has no fmt id at byte 12, and the truncated file ends before the size field; both
        // stay empty.
        std::optional<std::uint32_t> CutDataSize;
    } const cases[] = {
        {"first chunk runs past the end", RiffWave({ChunkWithSize("LIST", 0xFFFFFFFF, TBytes(40, 7))}), {}},
        {"fmt shorter than 16 bytes", RiffWave({Chunk("fmt ", TBytes(14, 1)), Chunk("data", TBytes(20, 2))}), 18},
        {"truncated fmt", FirstBytes(RiffWave({Chunk("fmt ", FmtBody(1, 1, 8000, 8))}), 30), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLoadedSource s = Load(Write("broken.wav", c.File), 0);
        ASSERT_TRUE(s.Opened);
        EXPECT_FALSE(s.IsRiffWave);
        EXPECT_EQ(s.DataOffset, 44u);
        TBytes expected = FirstBytes(c.File, 44);
        if (c.CutDataSize) {
            const TBytes size = Le32(*c.CutDataSize), riff = Le32(*c.CutDataSize + 36);
            std::copy(size.begin(), size.end(), expected.begin() + 40);
            std::copy(riff.begin(), riff.end(), expected.begin() + 4);
        }
        EXPECT_EQ(HeaderBytes(s.Header), expected);
    }
}

TEST_F(WaveReaderTest, NonPcmSourcesAreStillDescribedAsWaves) {
    struct {
        const char* Name;
        TBytes Fmt;
        // The tag expected in the header that was read, which for an extensible file depends on
        // whether its sub-format is recognised.
        std::uint16_t Tag;
    } const cases[] = {
        {"IEEE float", FmtBody(3, 1, 8000, 32, Le16(0)), 3},
        {"A-law", FmtBody(6, 1, 8000, 8, Le16(0)), 6},
        {"extensible float", ExtensibleFmtBody(1, 8000, 32, 3), 3}, // the header of its sub-format
        {"extensible with a foreign GUID",
         [] {
             TBytes f = ExtensibleFmtBody(1, 8000, 16, 1);
             // Changes only the end of the sub-format GUID and leaves the format code at its start
             // as PCM. Reading that code without comparing the rest would wrongly give tag 1; the
             // extensible tag must stay.
             f.back() ^= 0xFF;
             return f;
         }(),
         kFormatTagExtensible},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLoadedSource s =
            Load(Write("nonpcm.wav", RiffWave({Chunk("fmt ", c.Fmt), Chunk("data", TBytes(8, 0x40))})), 0);
        // Only opening is required: the test is about the header and its description, not about
        // whether such samples can be loaded.
        ASSERT_TRUE(s.Opened);
        EXPECT_EQ(Field(s.Header.FormatTag), c.Tag);
        const TSourceDescription d = DescribeSource("nonpcm.wav", "wav", s.Header, "");
        EXPECT_EQ(d.FormatText, "Sound Format: PCM WAVE");
        EXPECT_EQ(d.DetailText, "8000 ?" + std::to_string(s.Header.BitsPerSample) + "-bits ?Mono");
    }
}

} // namespace
