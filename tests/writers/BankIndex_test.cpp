/*
 * Tests how sounds are packed into one binary bank and how the bank's index is written as a C
 * header or an assembler include. Small hand-computed cases pin the layout and the composed bytes.
 * The index tests share kLayouts, a table of entries with the symbols and values they must give:
 * each test formats the index into a temporary folder, adds a program that emits every symbol, and
 * runs real compilers or assemblers there through RunIn. What the built program prints, or the
 * bytes the assembler produces, is then compared with the table.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "support/TestFiles.h"
#include "writers/BankIndex.h"

namespace {

struct TRun {
    // Stays -1 unless a command has run, so an unset result cannot pass for exit status 0.
    int Status = -1;
    std::string Out, Err;
};

// A shell command run in the folder, its output captured beside it.
TRun RunIn(const TTempDir& dir, const std::string& command) {
    // The redirections are opened after the cd, so these paths must also hold from inside the
    // folder. The parentheses make them cover a whole "build && run" chain; without them only the
    // last command's output would be captured. Paths go between single quotes and so must not
    // contain one.
    const std::string out = dir.File("run.out"), err = dir.File("run.err");
    const int raw =
        std::system(("cd '" + dir.Folder() + "' && (" + command + ") >'" + out + "' 2>'" + err + "'").c_str());
#ifdef _WIN32
    // std::system gives the exit status itself there.
    return {raw, ReadText(out), ReadText(err)};
#else
    // The raw value is a wait status, not an exit code: exit 1 arrives as 256 on Linux. A shell
    // ended by a signal has no exit code and gives -1.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out), ReadText(err)};
#endif
}

// Asks the shell itself, so the name is looked up on the same PATH that RunIn's commands will use.
bool Have(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(BankIndexTest, SoundsStartAtAlignedOffsetsWithZeroGaps) {
    const std::vector<TBankEntry> entries = LayoutBank({"a", "b", "c", "d"}, {5, 0, 3, 4}, 4);
    ASSERT_EQ(entries.size(), 4u);
    // With alignment 4, the 5 bytes of "a" push the next start from 5 to 8. The empty "b" takes no
    // room, so "c" also starts at 8; its 3 bytes end at 11, which rounds up to 12.
    const std::uint64_t starts[] = {0, 8, 8, 12};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(entries[i].Start, starts[i]) << i;
    EXPECT_EQ(BankTotal(entries), 16u); // no padding after the last sound
    const std::vector<std::uint8_t> bank = ComposeBank(entries, {{1, 2, 3, 4, 5}, {}, {6, 7, 8}, {9, 10, 11, 12}});
    EXPECT_EQ(bank, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 0, 0, 0, 6, 7, 8, 0, 9, 10, 11, 12}));
    EXPECT_EQ(BankTotal(LayoutBank({}, {}, 4)), 0u);
    // Alignment 1 leaves no gap: the second sound starts right at 3.
    EXPECT_EQ(LayoutBank({"a", "b"}, {3, 1}, 1)[1].Start, 3u);
}

const std::vector<TBankEntry> kEntries = {{"a_8N", 0, 1207}, {"HELLO", 1208, 2208}, {"snd_9", 3416, 808}};

// Fixed-size banks of 4096: HELLO does not fit after a_8N, snd_9 does.
const TBankGeometry kBanks{4096, 2};
// Start counts from the beginning of the whole image: bank times 4096 plus the offset in the bank.
// HELLO is 1 * 4096 + 0 and snd_9 is 0 * 4096 + 1208. Entries keep the order of the sounds, so
// starts need not ascend.
const std::vector<TBankEntry> kBanked = {
    {"a_8N", 0, 1207, 0, 0}, {"HELLO", 4096, 2208, 1, 0}, {"snd_9", 1208, 808, 0, 1208}};

// The index's symbols and values with and without fixed-size banks.
struct TLayout {
    const char* What;
    std::vector<TBankEntry> Entries;
    TBankGeometry Geometry;
    std::vector<std::string> Symbols;
    // Parallel to Symbols: the tests index both with one counter or compare them in order, so the
    // lengths must match. Each value must also fit in 16 bits, since the assembler test splits it
    // into two bytes.
    std::vector<unsigned> Values;
};
// Copies kEntries and kBanked while the globals are initialized, so it has to stay below them.
// BANK_SIZE is the end of the last sound for one bank, 3416 + 808 = 4224, but the fixed size 4096
// for the second layout.
const TLayout kLayouts[] = {
    {"one bank",
     kEntries,
     {},
     {"a_8N_START", "a_8N_LEN", "HELLO_START", "HELLO_LEN", "snd_9_START", "snd_9_LEN", "BANK_SIZE"},
     {0, 1207, 1208, 2208, 3416, 808, 4224}},
    {"fixed-size banks",
     kBanked,
     kBanks,
     {"a_8N_START", "a_8N_LEN", "a_8N_BANK", "a_8N_OFFSET", "HELLO_START", "HELLO_LEN", "HELLO_BANK", "HELLO_OFFSET",
      "snd_9_START", "snd_9_LEN", "snd_9_BANK", "snd_9_OFFSET", "BANK_SIZE", "BANK_COUNT"},
     {0, 1207, 0, 0, 4096, 2208, 1, 0, 1208, 808, 0, 1208, 4096, 2}},
};

// The C index compiles warning-free as strict C99 and as C++ and gives the values.
TEST(BankIndexTest, CIndexCompilesAsStrictC99AndCpp) {
    if (!Have("cc") || !Have("c++")) GTEST_SKIP() << "no C and C++ compilers";
    for (const TLayout& layout : kLayouts) {
        SCOPED_TRACE(layout.What);
        TTempDir dir;
        const std::string header = FormatBankHeader(layout.Entries, "out/bank.bin", layout.Geometry);
        WriteBytes(dir.File("bank.h"), std::vector<std::uint8_t>(header.begin(), header.end()));
        // Including the header twice proves that its guard works.
        std::string program = "#include <stdio.h>\n#include \"bank.h\"\n#include \"bank.h\"\n"
                              "int main(void) {\n";
        std::string expected;
        for (std::size_t i = 0; i < layout.Symbols.size(); ++i) {
            // The cast makes the argument match %lu whatever type the symbol has; a mismatch would
            // be a warning and, with -Werror, a failed build.
            program += "    printf(\"%lu \", (unsigned long)" + layout.Symbols[i] + ");\n";
            expected += std::to_string(layout.Values[i]) + " ";
        }
        program += "    return 0;\n}\n";
        WriteBytes(dir.File("main.c"), std::vector<std::uint8_t>(program.begin(), program.end()));
        WriteBytes(dir.File("main.cpp"), std::vector<std::uint8_t>(program.begin(), program.end()));
        // A warning fails the build, and the && then skips the run, so one status covers both
        // steps.
        const TRun c = RunIn(dir, "cc -std=c99 -pedantic -Wall -Wextra -Werror -o main main.c && ./main");
        EXPECT_EQ(c.Status, 0) << c.Err;
        EXPECT_EQ(c.Out, expected);
        const TRun cpp = RunIn(dir, "c++ -std=c++11 -pedantic -Wall -Wextra -Werror -o main main.cpp && ./main");
        EXPECT_EQ(cpp.Status, 0) << cpp.Err;
        EXPECT_EQ(cpp.Out, expected);
    }
}

// Each bank padded to its size, each sound at its start within the image.
TEST(BankIndexTest, FixedSizeBanksArePaddedWhole) {
    // One binary per entry, in the same order. The distinct nonzero fills make a swapped or
    // shifted sound show up against the zero padding.
    std::vector<std::vector<std::uint8_t>> binaries{
        std::vector<std::uint8_t>(1207, 1), std::vector<std::uint8_t>(2208, 2), std::vector<std::uint8_t>(808, 3)};
    const std::vector<std::uint8_t> image = ComposeBank(kBanked, binaries, kBanks);
    ASSERT_EQ(image.size(), 8192u);
    // Two banks of 4096. Zeros must remain at 1207, from 2016 (1208 + 808) to 4095, and from 6304
    // (4096 + 2208) to the end.
    std::vector<std::uint8_t> expected(8192, 0);
    std::fill_n(expected.begin(), 1207, 1);
    std::fill_n(expected.begin() + 4096, 2208, 2);
    std::fill_n(expected.begin() + 1208, 808, 3);
    EXPECT_EQ(image, expected);
}

// Each syntax's include assembles with its assembler; where the assembler
// gives raw bytes, the words there are the index's values.
TEST(BankIndexTest, AssemblerIndexAssemblesInEverySyntax) {
    const struct {
        TListingSyntax Syntax;
        const char* Assembler;
        const char* Program; // the include; a word directive per symbol follows
        // The leading blank in some directives matters: in the MRI syntax a word in the first
        // column is read as a label.
        const char* Word;
        const char* Command; // builds t.bin from t.src, or only assembles it
        bool BigEndian;
        // False where the command yields only an object file; then a clean exit status is the
        // whole check.
        bool RawBytes;
    } cases[] = {
        {TListingSyntax::Db, "nasm", "%include \"bank.inc\"\n", "dw", "nasm -f bin -o t.bin t.src", false, true},
        {TListingSyntax::Defb, "z80asm", "include \"bank.inc\"\n", " defw", "z80asm -o t.bin t.src", false, true},
        {TListingSyntax::Ca65, "ca65", ".include \"bank.inc\"\n", ".word",
         "ca65 -o t.o t.src && ld65 -t none -o t.bin t.o", false, true},
        {TListingSyntax::Gas, "arm-none-eabi-as", ".include \"bank.inc\"\n", ".short",
         "arm-none-eabi-as -o t.o t.src && arm-none-eabi-objcopy -O binary t.o t.bin", false, true},
        {TListingSyntax::Sdas, "sdasz80", ".include \"bank.inc\"\n", ".dw", "sdasz80 -o t.rel t.src", false, false},
        {TListingSyntax::Dcb, "m68k-linux-gnu-as", " INCLUDE bank.inc\n", " DC.W",
         "m68k-linux-gnu-as --mri -o t.o t.src && m68k-linux-gnu-objcopy -O binary t.o t.bin", true, true},
    };
    for (const TLayout& layout : kLayouts)
        for (const auto& c : cases) {
            SCOPED_TRACE(layout.What);
            SCOPED_TRACE(ListingSyntaxName(c.Syntax));
            if (!Have(c.Assembler)) {
                // A missing assembler fails the test instead of skipping it, but the remaining
                // cases still run.
                ADD_FAILURE() << c.Assembler << " is not installed (scripts/install-deps.sh installs it)";
                continue;
            }
            TTempDir dir;
            const std::string include = FormatBankInclude(layout.Entries, "bank.bin", c.Syntax, layout.Geometry);
            WriteBytes(dir.File("bank.inc"), std::vector<std::uint8_t>(include.begin(), include.end()));
            std::string program = c.Program;
            for (const std::string& symbol : layout.Symbols) program += std::string(c.Word) + " " + symbol + "\n";
            WriteBytes(dir.File("t.src"), std::vector<std::uint8_t>(program.begin(), program.end()));
            const TRun run = RunIn(dir, c.Command);
            // Ends the whole test at the first include that does not assemble, and prints that
            // include.
            ASSERT_EQ(run.Status, 0) << run.Err << run.Out << include;
            if (!c.RawBytes) continue;
            std::vector<std::uint8_t> expected;
            for (const unsigned value : layout.Values) {
                // 1207 is 0x04B7: low byte B7, high byte 04. It is stored as B7 04 in
                // little-endian output and 04 B7 in big-endian.
                const std::uint8_t low = value & 0xFF, high = value >> 8;
                expected.push_back(c.BigEndian ? high : low);
                expected.push_back(c.BigEndian ? low : high);
            }
            // The comparison covers the whole file, so the include may only define symbols: any
            // byte it emitted itself would break the match.
            EXPECT_EQ(ReadBytes(dir.File("t.bin")), expected);
        }
}

} // namespace
