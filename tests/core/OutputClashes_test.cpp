#include <gtest/gtest.h>

#include "core/run/OutputClashes.h"
#include "core/run/RunConversion.h"
#include "support/RecordingHost.h"
#include "support/TestFiles.h"

namespace {

TConversionJob JobWithHeader(const std::string& source, const std::string& header) {
    TConversionJob job;
    job.SourcePath = source;
    job.Outputs = {{TOutputKind::Binary, header + ".adp"},
                   {TOutputKind::Listing, header + ".asm"},
                   {TOutputKind::CArray, header + ".h"}};
    return job;
}

} // namespace

// The window's run refuses an output that would replace a source of the run,
// before it opens or creates anything: the ADPCM run ends there as at any
// failure, the PCM run goes on with the next entry.
TEST(OutputClashes, TheWindowsRunRefusesAnOutputThatWouldReplaceASource) {
    struct TCase {
        TOutputFormat Format;
        bool CArray;
        std::vector<std::string> Order;
        std::string Victim;
        std::string What; // the output that would replace it
        std::vector<std::string> Made; // outputs of the other source
    } const cases[] = {
        {TOutputFormat::Adpcm, false, {"v.wav", "v_8N.wav"}, "v_8N.wav", "preview", {}},
        {TOutputFormat::Adpcm, false, {"v_8N.wav", "v.wav"}, "v_8N.wav", "preview", {"v_8N_8N.adp", "v_8N_8N.asm", "v_8N_8N.wav"}},
        {TOutputFormat::Pcm, false, {"v.wav", "v_8P.asm"}, "v_8P.asm", "listing", {"v_8P_8P.pcm", "v_8P_8P.asm"}},
        {TOutputFormat::Adpcm, true, {"v.wav", "v_8N.h"}, "v_8N.h", "C header", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Order.front() + " " + c.Order.back());
        TTempDir dir;
        TConversionSettings settings;
        settings.Format = c.Format;
        settings.PreviewEnabled = true;
        settings.CArrayEnabled = c.CArray;
        TRecordingHost host{settings};
        TPlaylist playlist;
        for (const std::string& name : c.Order) {
            WriteBytes(dir.File(name), MakeWave8(1, 8000, std::vector<std::uint8_t>(name.size() * 10, 100)));
            AppendPlaylistEntry(playlist, name, dir.File(name));
        }
        const std::vector<std::uint8_t> victim = ReadBytes(dir.File(c.Victim));
        RunConversion(settings, playlist, host);
        EXPECT_EQ(host.Messages, std::vector<std::string>{"Can't convert \"" + dir.File("v.wav") + "\": its " + c.What +
                                                          " \"" + dir.File(c.Victim) + "\" would replace \"" +
                                                          dir.File(c.Victim) + "\", a source of this run."});
        EXPECT_EQ(ReadBytes(dir.File(c.Victim)), victim);
        for (const std::string& made : c.Made) EXPECT_TRUE(FileExists(dir.File(made))) << made;
        EXPECT_EQ(dir.List().size(), 2 + c.Made.size());
    }
}

// The window's run refuses a C header that would define the names of an
// earlier entry's header, as the command line does, before anything of it is
// written; the ADPCM run ends there, the PCM run goes on.
TEST(OutputClashes, TheWindowsRunRefusesCHeadersDefiningTheSameNames) {
    for (const TOutputFormat format : {TOutputFormat::Adpcm, TOutputFormat::Pcm}) {
        SCOPED_TRACE(FormatWord(format));
        const std::string suffix = format == TOutputFormat::Adpcm ? "_8N" : "_8P";
        TTempDir dir;
        TConversionSettings settings;
        settings.Format = format;
        settings.CArrayEnabled = true;
        TRecordingHost host{settings};
        TPlaylist playlist;
        for (const std::string name : {"a b.wav", "a_x20b.wav", "c.wav"}) {
            WriteBytes(dir.File(name), MakeWave8(1, 8000, std::vector<std::uint8_t>(50, 100)));
            AppendPlaylistEntry(playlist, name, dir.File(name));
        }
        RunConversion(settings, playlist, host);
        EXPECT_EQ(host.Messages, std::vector<std::string>{"Can't convert \"" + dir.File("a_x20b.wav") +
                                                          "\": its C header \"" + dir.File("a_x20b" + suffix + ".h") +
                                                          "\" would define \"a_x20b" + suffix + "\", as \"" +
                                                          dir.File("a b" + suffix + ".h") + "\" of \"" +
                                                          dir.File("a b.wav") + "\" does."});
        EXPECT_TRUE(FileExists(dir.File("a b" + suffix + ".h")));
        EXPECT_FALSE(FileExists(dir.File("a_x20b" + suffix + ".h")));
        EXPECT_FALSE(FileExists(dir.File("a_x20b" + suffix + ".asm")));
        EXPECT_EQ(FileExists(dir.File("c" + suffix + ".h")), format == TOutputFormat::Pcm);
    }
}

// Every pair that shares outputs is named once, by the later job; the same
// header written twice is no clash of names, two headers defining one name are.
TEST(OutputClashes, SharedOutputsAndCHeaderNames) {
    const std::vector<TConversionJob> jobs = {
        JobWithHeader("a.flac", "/o/a_8N"), JobWithHeader("b.wav", "/o/b_8N"), JobWithHeader("a.mp3", "/o/a_8N"),
        JobWithHeader("a b.wav", "/o/a b_8N"), JobWithHeader("a_x20b.wav", "/o/a_x20b_8N"),
        JobWithHeader("x.wav", "/o/a_8N_H"), // its array would be the guard of a_8N.h
    };
    const std::vector<TSharedOutputs> shared = FindSharedOutputs(jobs);
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].Earlier, 0u);
    EXPECT_EQ(shared[0].Later, 2u);
    EXPECT_EQ(shared[0].Output, "/o/a_8N.adp");

    const auto problems = CArrayNameProblems(jobs);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].first, 4u);
    EXPECT_EQ(problems[0].second.Text, "Can't convert \"a_x20b.wav\": its C header \"/o/a_x20b_8N.h\" would define "
                                       "\"a_x20b_8N\", as \"/o/a b_8N.h\" of \"a b.wav\" does.");
    EXPECT_EQ(problems[1].first, 5u);
    EXPECT_NE(problems[1].second.Text.find("would define \"a_8N_H\""), std::string::npos);
}
