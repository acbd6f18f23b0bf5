// A build without the preparation (ZOVIRAVA_PREPARATION off, as the Windows
// build is) refuses each of its options by name, before anything is written,
// and converts as ever without them.
#include "cli/CliSignals.h"
#include "cli/CliTest.h"

namespace {

class NoPreparationTest : public CliTest {};

TEST_F(NoPreparationTest, EveryPreparationOptionIsRefusedByName) {
    WriteBytes(Path("a.wav"), MakeWave16(1, 8000, TestSignal16(200, 3)));
    const struct {
        const char* Args;
        const char* Name;
    } cases[] = {
        {"--prepare", "--prepare"},    {"--rate 8000", "--rate"},     {"--mono", "--mono"},
        {"--normalize", "--normalize"}, {"--normalize=-3", "--normalize"}, {"--gain 2", "--gain"},
        {"--dc", "--dc"},              {"--trim=-50", "--trim"},      {"--dither", "--dither"},
        {"--format pcm --mono --dc", "--mono"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args);
        const TCliRun run = Run(std::string("convert ") + c.Args + " a.wav");
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.ErrLines().at(0), std::string(c.Name) +
                                            ": this build has no preparation (it was made without the sound-file "
                                            "and resampling libraries)");
        EXPECT_EQ(Dir.List(), std::vector<std::string>{"a.wav"});
    }
    EXPECT_EQ(Run("convert -q a.wav").Status, 0);
    EXPECT_TRUE(FileExists(Path("a_8N.adp")));
}

} // namespace
