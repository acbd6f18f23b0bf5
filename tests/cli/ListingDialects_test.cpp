// Every listing dialect assembled by the assembler it is meant for: the bytes
// the assembler makes must be the binary's, for ADPCM streams of even and odd
// length, a PCM file and a source whose name no assembler takes as a label.
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "cli/CliSignals.h"
#include "cli/CliTest.h"

namespace fs = std::filesystem;

namespace {

struct TAssembler {
    // Serves both as the --listing-syntax value and as the name of the test instance, so it must
    // be unique and made of letters, digits or underscores.
    const char* Syntax;
    std::vector<const char*> Tools; // each must be installed
    // Runs inside the out folder with fixed file names, so no source name needs quoting here.
    const char* Command;            // in.asm -> out.bin, or out.ihx for sdas
};

const TAssembler kAssemblers[] = {
    {"db", {"nasm"}, "nasm -f bin -o out.bin in.asm"},
    {"defb", {"z80asm"}, "z80asm -o out.bin in.asm"},
    {"ca65", {"ca65", "ld65"}, "ca65 -o in.o in.asm && ld65 -t none -o out.bin in.o"},
    {"gas", {"arm-none-eabi-as", "arm-none-eabi-objcopy"},
     "arm-none-eabi-as -o in.o in.asm && arm-none-eabi-objcopy -O binary in.o out.bin"},
    {"sdas", {"sdasz80", "sdldz80"}, "sdasz80 -o in.rel in.asm && sdldz80 -i out.ihx in.rel"},
    {"dcb", {"m68k-linux-gnu-as", "m68k-linux-gnu-objcopy"},
     "m68k-linux-gnu-as --mri -o in.o in.asm && m68k-linux-gnu-objcopy -O binary in.o out.bin"},
};

bool HaveTool(const std::string& tool) {
    // The shell looks the tool up on the PATH without running it. The name goes in unquoted, so it
    // must be a plain word.
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The data records of an Intel hex file, laid out from address 0.
std::vector<std::uint8_t> FromIntelHex(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The shortest record has 11 characters: the colon and two hex digits each for the count,
        // two address bytes, the type and the checksum.
        if (line.size() < 11 || line[0] != ':') continue;
        const auto byteAt = [&](std::size_t i) {
            // Byte i starts at character 1 + 2i, after the colon, so the first data byte, number
            // 4, is at character 9.
            return static_cast<std::uint8_t>(std::stoul(line.substr(1 + 2 * i, 2), nullptr, 16));
        };
        const std::size_t count = byteAt(0);
        // The address has its high byte first: 01 and 20 in hex give 256 + 32 = 288.
        const std::size_t address = byteAt(1) * 256u + byteAt(2);
        // Type 0 is data; others, such as the end record, add no bytes.
        if (byteAt(3) != 0) continue;
        // Only ever grows, so records may come in any order. Two bytes at address 4 need a size of
        // 6, and a gap stays zero, which the comparison with the binary would show.
        if (bytes.size() < address + count) bytes.resize(address + count);
        for (std::size_t k = 0; k < count; ++k) bytes[address + k] = byteAt(4 + k);
    }
    return bytes;
}

class ListingDialectTest : public CliTest, public ::testing::WithParamInterface<TAssembler> {};

TEST_P(ListingDialectTest, AssemblesToTheBinary) {
    const TAssembler& assembler = GetParam();
    for (const char* tool : assembler.Tools)
        if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    WriteBytes(Path("even.wav"), MakeWave16(1, 8000, TestSignal16(1000, 1)));
    WriteBytes(Path("odd.wav"), MakeWave16(1, 8000, TestSignal16(1001, 2)));
    // A leading digit, spaces, a hyphen and a non-ASCII letter each break the usual rules for
    // labels. The stem below must repeat this text exactly.
    const std::string badName = "2 bad-name \xC3\xA9.wav";
    WriteBytes(Path(badName), MakeWave16(2, 8000, TestSignal16(600, 3)));
    const struct {
        std::string source;
        const char* options;
        const char* stem;
    } cases[] = {
        {"even.wav", "", "even_8N"},
        {"odd.wav", "--resolution 9 --mode fast", "odd_9F"},
        {"even.wav", "--format pcm", "even_8P"},
        {badName, "--mode best", "2 bad-name \xC3\xA9_8B"},
    };
    // Collects the stream lengths modulo 2, so that the check at the end can prove both kinds were
    // really assembled.
    std::set<std::size_t> parities;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        // The tool's own listing copies the label as it is: no assembler takes this one.
        if (assembler.Syntax == std::string("db") && c.source == badName) continue;
        // Starts each case empty: a leftover out.bin or out.ihx would be read as this case's
        // result, and copy_file refuses to overwrite an in.asm.
        fs::remove_all(Path("out"));
        fs::create_directory(Path("out"));
        const TCliRun run = Run("convert -q --output-dir out --listing-syntax " + std::string(assembler.Syntax) + " " +
                                c.options + " " + Quoted(c.source));
        ASSERT_EQ(run.Status, 0) << run.Err;
        const std::string stem = Path("out/" + std::string(c.stem));
        const bool pcm = std::string(c.options).find("pcm") != std::string::npos;
        const std::vector<std::uint8_t> binary = ReadBytes(stem + (pcm ? ".pcm" : ".adp"));
        ASSERT_FALSE(binary.empty());
        if (!pcm) parities.insert(binary.size() % 2);
        fs::copy_file(stem + ".asm", Path("out/in.asm"));
        const TCliRun assembled = RunShell(Path("out"), assembler.Command);
        ASSERT_EQ(assembled.Status, 0) << assembled.Out << assembled.Err << ReadText(Path("out/in.asm")).substr(0, 300);
        // Only the sdas command leaves an out.ihx; the others write the plain bytes to out.bin.
        const std::vector<std::uint8_t> bytes = FileExists(Path("out/out.ihx"))
                                                    ? FromIntelHex(ReadText(Path("out/out.ihx")))
                                                    : ReadBytes(Path("out/out.bin"));
        EXPECT_EQ(bytes, binary);
    }
    // Guards the test data: if a change in the coder made both lengths even or both odd, the other
    // kind would go untested unnoticed.
    EXPECT_EQ(parities.size(), 2u) << "the streams must be of even and of odd length";
}

INSTANTIATE_TEST_SUITE_P(Assemblers, ListingDialectTest, ::testing::ValuesIn(kAssemblers),
                         [](const auto& info) { return std::string(info.param.Syntax); });

} // namespace
