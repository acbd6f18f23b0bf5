#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <span>

#include "codec/Encoder.h"
#include "support/WholeEncoder.h"
#include "support/TestFiles.h"
#include "writers/CArray.h"

namespace {

bool HaveGcc() { return std::system("gcc --version >/dev/null 2>&1") == 0; }

// A real binary of the coder: the ADPCM stream of a short tone.
std::vector<std::uint8_t> ToneStream() {
    std::vector<std::int8_t> samples(1000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int8_t>(std::lround(100 * std::sin(0.07 * static_cast<double>(i))));
    std::vector<std::uint8_t> stream, preview;
    EncodeAdpcm8(kCodecTables8, samples, 2, stream, preview, {});
    return stream;
}

} // namespace

TEST(CArray, LayoutOfASmallArray) {
    std::vector<std::uint8_t> bytes(17);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 16 + 10);
    EXPECT_EQ(FormatCArray(bytes, "bell_8A.adp"),
              "#ifndef bell_8A_H\n"
              "#define bell_8A_H\n"
              "\n"
              "static const unsigned char bell_8A[] = {\n"
              "    0x0a, 0x1a, 0x2a, 0x3a, 0x4a, 0x5a, 0x6a, 0x7a, 0x8a, 0x9a, 0xaa, 0xba, 0xca, 0xda, 0xea, 0xfa,\n"
              "    0x0a\n"
              "};\n"
              "\n"
              "#define bell_8A_LEN 17u\n"
              "\n"
              "#endif\n");
}

TEST(CArray, IdentifierFromName) {
    struct {
        const char* Name;
        const char* Identifier;
    } const cases[] = {
        {"bell_8A.adp", "bell_8A"},
        {"/out/dir.x/bell_9N.adp", "bell_9N"}, // folder and its dots ignored
        {"tone.mix.h", "tone_x2Emix"},         // up to the last dot: "tone.mix" and "tone.max" differ
        {"my sound-1.h", "my_x20sound_x2D1"},
        {"a$b.h", "a_x24b"},
        {"8bit.h", "snd_8bit"},     // no leading digit
        {"_Voice.h", "snd__Voice"}, // no reserved leading underscore
        {"_voice.h", "snd__voice"},
        {"int.h", "snd_int"}, // no keyword
        {"Int.h", "Int"},
        {"gr\xC3\xBC\xC3\x9F"
         "e.h",
         "gr_xC3_xBC_xC3_x9Fe"}, // each byte of a non-ASCII character
        {".hidden_8N.h", "snd__x2Ehidden_8N"},
        {".h", "sound"},
        {"", "sound"},
    };
    for (const auto& c : cases) EXPECT_EQ(CIdentifierFromName(c.Name), c.Identifier) << c.Name;
}

// Names that differ give identifiers and guards that differ, case included;
// the collisions a run refuses are the names that read like the escapes.
TEST(CArray, DistinctNamesGiveDistinctIdentifiersAndGuards) {
    const char* names[] = {"a b_8N.h", "a-b_8N.h", "a$b_8N.h", "a_b_8N.h", "a.b_8N.h", "a.c_8N.h",  "A_8N.h",
                           "a_8N.h",   "\xC3\xA9_8N.h", "\xC3\xBC_8N.h", ".x_8N.h", ".y_8N.h", "x_8N.h"};
    std::set<std::string> defined;
    for (const char* name : names) {
        const std::string id = CIdentifierFromName(name);
        SCOPED_TRACE(name);
        EXPECT_TRUE(defined.insert(id).second) << id;
        EXPECT_TRUE(defined.insert(CIncludeGuard(id)).second);
        EXPECT_TRUE(defined.insert(CLengthMacro(id)).second);
        const std::string head = TCArrayText(name).Head();
        EXPECT_EQ(head.rfind("#ifndef " + id + "_H\n#define " + id + "_H\n", 0), 0u);
    }
}

// The header compiles without a warning in strict C99, also when included
// twice and in a unit that does not use it, and holds exactly the binary.
TEST(CArray, CompilesAndHoldsTheBinary) {
    if (!HaveGcc()) GTEST_SKIP() << "gcc is not installed";
    const std::vector<std::uint8_t> stream = ToneStream();
    ASSERT_GT(stream.size(), 100u);
    struct {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
    } const cases[] = {{"tone_8N.adp", stream}, {"empty.pcm", {}}, {"3 bytes.pcm", {0x80, 0x00, 0xFF}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string id = CIdentifierFromName(c.Name);
        const std::string header = FormatCArray(c.Bytes, c.Name);
        WriteBytes(dir.File("sound.h"), std::vector<std::uint8_t>(header.begin(), header.end()));
        const std::string main = "#include <stdio.h>\n#include \"sound.h\"\n#include \"sound.h\"\n"
                                 "int main(int argc, char **argv) {\n"
                                 "    FILE *f;\n"
                                 "    if (argc < 2 || (f = fopen(argv[1], \"wb\")) == NULL) return 1;\n"
                                 "    fwrite(" +
                                 id + ", 1, " + id +
                                 "_LEN, f);\n"
                                 "    return fclose(f) != 0;\n}\n";
        const std::string other = "#include \"sound.h\"\nint other(void) { return 0; }\n";
        WriteBytes(dir.File("main.c"), std::vector<std::uint8_t>(main.begin(), main.end()));
        WriteBytes(dir.File("other.c"), std::vector<std::uint8_t>(other.begin(), other.end()));
        const std::string gcc = "gcc -Wall -Wextra -pedantic -std=c99 -Werror -o \"" + dir.File("dump") + "\" \"" +
                                dir.File("main.c") + "\" \"" + dir.File("other.c") + "\"";
        ASSERT_EQ(std::system(gcc.c_str()), 0) << header;
        ASSERT_EQ(std::system(("\"" + dir.File("dump") + "\" \"" + dir.File("out.bin") + "\"").c_str()), 0);
        EXPECT_EQ(ReadBytes(dir.File("out.bin")), c.Bytes);
    }
}

// However the binary arrives in pieces, the header is the same text.
TEST(CArray, PiecesGiveTheWholeText) {
    const std::vector<std::uint8_t> stream = ToneStream();
    const std::string whole = FormatCArray(stream, "tone_8N.h");
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{16}, std::size_t{33}}) {
        TCArrayText text("tone_8N.h");
        std::string out = text.Head();
        for (std::size_t at = 0; at < stream.size(); at += piece)
            out += text.Next(std::span(stream).subspan(at, std::min(piece, stream.size() - at)));
        out += text.Next({}); // an empty piece changes nothing
        EXPECT_EQ(out + text.Tail(), whole) << piece;
    }
}
