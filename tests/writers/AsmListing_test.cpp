/*
 * Pins down assembler listings character by character: a label, the length as four commented
 * bytes, a data heading, then data lines of up to 28 items. The whole text from FormatAsmListing
 * is the reference, and the same text is rebuilt from AsmListingHead, a TAsmListingBody fed in
 * pieces and, for the syntaxes other than the default, AsmListingTail. The body keeps its place in
 * the line between calls, so one object serves one listing, its pieces given in order. The default
 * syntax ends lines with CRLF except the last; the others put LF after every line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>

#include "support/RecordingHost.h"
#include "support/TestFiles.h"
#include "base/OutputFile.h"
#include "writers/AsmListing.h"

namespace {

// Splits at CRLF only, so a lone LF would stay inside a line. What follows the last CRLF is added
// too: a text ending in CRLF gives a final empty string, and an empty text gives one empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2)
        lines.push_back(text.substr(start, pos - start));
    lines.push_back(text.substr(start));
    return lines;
}

// Byte i holds i % 256, since the counter wraps from 255 to 0; a listed value thus tells its own
// position in runs longer than 256 bytes.
std::vector<std::uint8_t> Counting(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    std::iota(v.begin(), v.end(), std::uint8_t{0});
    return v;
}

} // namespace

TEST(AsmListing, WorkedExample) {
    std::vector<std::uint8_t> binary = {0x80};
    // 0x81 to 0x9B with the leading 0x80 make 28 bytes, exactly one full line. The two bytes added
    // after it open a second line and bring the length to 30, stated as 01EH.
    for (int b = 0x81; b <= 0x9B; ++b) binary.push_back(static_cast<std::uint8_t>(b));
    binary.push_back(0x00);
    binary.push_back(0xFF);
    EXPECT_EQ(FormatAsmListing(binary, "bell_8P.asm"),
              "bell_8P:\r\n"
              ";Sound Data Length--->Low Byte to High Byte\r\n"
              ";DB 01EH,000H,000H,000H\r\n"
              ";Data\r\n"
              " DB 080H,081H,082H,083H,084H,085H,086H,087H,088H,089H,08AH,08BH,08CH,08DH,08EH,08FH,"
              "090H,091H,092H,093H,094H,095H,096H,097H,098H,099H,09AH,09BH\r\n"
              " DB 000H,0FFH");
}

TEST(AsmListing, LinesHoldTwentyEightItems) {
    const struct {
        // The length line holds this size low byte first: 300 is 0x012C, so 02CH comes before
        // 001H, and 70000 is 0x011170, giving 070H,011H,001H.
        std::size_t size;
        std::size_t dataLines;
        // Zero leaves the last line's count to the total below. For 70000 the 2499 lines before it
        // hold 69972 bytes, so the total forces 28 there as well.
        std::size_t lastItems;
        const char* lengthLine;
    } cases[] = {
        {0, 0, 0, ";DB 000H,000H,000H,000H"},        {1, 1, 1, ";DB 001H,000H,000H,000H"},
        {28, 1, 28, ";DB 01CH,000H,000H,000H"},      {29, 2, 1, ";DB 01DH,000H,000H,000H"},
        {56, 2, 28, ";DB 038H,000H,000H,000H"},      {300, 11, 20, ";DB 02CH,001H,000H,000H"},
        {70000, 2500, 0, ";DB 070H,011H,001H,000H"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string text = FormatAsmListing(Counting(c.size), "x.asm");
        const auto lines = Lines(text);
        // The four fixed lines are the label, the length heading, the length and the data heading;
        // an empty binary has no line after them.
        ASSERT_EQ(lines.size(), 4 + c.dataLines);
        EXPECT_EQ(lines[2], c.lengthLine);
        EXPECT_EQ(lines[3], ";Data");
        EXPECT_NE(text.substr(text.size() - 2), "\r\n");
        std::size_t listed = 0;
        for (std::size_t i = 4; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i].rfind(" DB ", 0), 0u);
            // A line is the four characters of " DB " and n items of four characters joined by
            // commas, 4 + 5n - 1 in all. A full line has 143 characters, and (143 - 4 + 1) / 5
            // gives 28.
            const std::size_t items = (lines[i].size() - 4 + 1) / 5;
            if (i + 1 < lines.size()) {
                EXPECT_EQ(items, 28u);
            } else if (c.lastItems) {
                EXPECT_EQ(items, c.lastItems);
            }
            for (std::size_t k = 0; k < items; ++k) {
                // Items start five characters apart. The first three characters are the
                // hexadecimal value and the H is cut off, so 0FFH reads as 255.
                const std::string item = lines[i].substr(4 + 5 * k, 4);
                EXPECT_EQ(std::stoul(item.substr(0, 3), nullptr, 16), (listed + k) % 256);
            }
            listed += items;
        }
        EXPECT_EQ(listed, c.size);
    }
}

// The names with percent signs would come out changed if the name were ever used as a format
// string. A name without a dot gives an empty label, as does one that starts with a dot.
TEST(AsmListing, LabelIsTheNameUpToItsFirstDotCopiedLiterally) {
    const struct {
        const char* name;
        const char* label;
    } cases[] = {
        {"tone.mix.asm", "tone:"},
        {"nodot", ":"},
        {".asm", ":"},
        {"%s%n%x.asm", "%s%n%x:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lines(FormatAsmListing({}, c.name))[0], c.label);
    }
}

namespace {
// Hands the whole listing over in a single write. A true result does not mean the data is on disk
// yet: the caller still has to commit.
bool WriteAsmListing(std::span<const std::uint8_t> binary, const std::string& name, TOutputFile& listing) {
    const std::string text = FormatAsmListing(binary, name);
    return listing.Write(text.data(), text.size());
}
} // namespace

TEST(AsmListing, WriteGoesIntoTheOutputAndReportsAFailedWrite) {
    TTempDir dir;
    const std::vector<std::uint8_t> binary = {0x0A, 0xFF};
    TOutputFile listing;
    ASSERT_TRUE(listing.Create(dir.File("a.asm")));
    EXPECT_TRUE(WriteAsmListing(binary, "a.asm", listing));
    ASSERT_TRUE(listing.Commit());
    EXPECT_EQ(ReadText(dir.File("a.asm")), FormatAsmListing(binary, "a.asm"));

    // The checks above have already run when this skips, so only the failing write goes untested
    // on such systems.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TOutputFile full;
    ASSERT_TRUE(full.Create("/dev/full"));
    const std::vector<std::uint8_t> big(100000, 0x55); // more than the stream's buffer holds
    const bool written = WriteAsmListing(big, "a.asm", full);
    // The error may show in the write or only in the commit, depending on buffering, so either one
    // failing is enough.
    EXPECT_FALSE(written && full.Commit());
}

// A listing made piece by piece, in pieces cut anywhere, is the listing made
// at once; its head is as long whatever the length it states.
TEST(AsmListing, PiecesAddUpToTheWholeListing) {
    std::vector<std::uint8_t> binary(200);
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<std::uint8_t>(i * 7);
    // 27, 28 and 29 fall just short of, on and just past a line's end. With 27, the second piece
    // must finish the first line with one byte before it opens the next.
    for (const std::size_t piece : {1u, 27u, 28u, 29u, 200u}) {
        SCOPED_TRACE(piece);
        TAsmListingBody body;
        std::string text = AsmListingHead(static_cast<std::uint32_t>(binary.size()), "snd_8N.asm");
        for (std::size_t at = 0; at < binary.size(); at += piece)
            text += body.Next(std::span(binary).subspan(at, std::min(piece, binary.size() - at)));
        EXPECT_EQ(text, FormatAsmListing(binary, "snd_8N.asm"));
    }
    // Every length byte takes four characters, 000H as well as 0FFH, so a different length never
    // shifts the text behind the head.
    EXPECT_EQ(AsmListingHead(0, "a.asm").size(), AsmListingHead(0xFFFFFFFFu, "a.asm").size());
}

// Every dialect's own data and comment syntax, the label made an identifier
// and LF after every line; the length comment as long whatever the length.
TEST(AsmListing, DialectsWriteTheirOwnSyntax) {
    const std::vector<std::uint8_t> binary = {0x0A, 0xFF, 0x80};
    const struct {
        TListingSyntax syntax;
        const char* text;
    } cases[] = {
        {TListingSyntax::Defb, "_2_bad_name___8N:\n;Sound Data Length--->Low Byte to High Byte\n"
                               ";DEFB 003H,000H,000H,000H\n;Data\n DEFB 00AH,0FFH,080H\n"},
        {TListingSyntax::Ca65, "_2_bad_name___8N:\n;Sound Data Length--->Low Byte to High Byte\n"
                               ";.byte $03,$00,$00,$00\n;Data\n .byte $0A,$FF,$80\n"},
        {TListingSyntax::Gas, "_2_bad_name___8N:\n/* Sound Data Length--->Low Byte to High Byte */\n"
                              "/* .byte 0x03,0x00,0x00,0x00 */\n/* Data */\n .byte 0x0A,0xFF,0x80\n"},
        {TListingSyntax::Sdas, "_2_bad_name___8N:\n;Sound Data Length--->Low Byte to High Byte\n"
                               ";.db 0x03,0x00,0x00,0x00\n;Data\n .db 0x0A,0xFF,0x80\n"},
        {TListingSyntax::Dcb, "_2_bad_name___8N:\n*Sound Data Length--->Low Byte to High Byte\n"
                              "*dc.b $03,$00,$00,$00\n*Data\n dc.b $0A,$FF,$80\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ListingSyntaxName(c.syntax));
        // The label gets an underscore in front of its leading digit and one for each character
        // outside the identifier set. The two bytes of the accented letter share one, so the
        // space, that letter and the name's own underscore make the three before 8N.
        EXPECT_EQ(FormatAsmListing(binary, "2 bad-name \xC3\xA9_8N.asm", c.syntax), c.text);
        EXPECT_EQ(ListingSyntaxFromName(ListingSyntaxName(c.syntax)), c.syntax);
        EXPECT_EQ(AsmListingHead(0, "a.asm", c.syntax).size(), AsmListingHead(0xFFFFFFFFu, "a.asm", c.syntax).size());
        // 28 items a line, in pieces as in one go.
        const std::vector<std::uint8_t> long_ = Counting(57);
        TAsmListingBody body(c.syntax);
        std::string text = AsmListingHead(57, "x.asm", c.syntax);
        // Pieces of ten cut the 57 bytes away from the line ends: the third piece puts eight bytes
        // on the first line and two on the second. The last piece has seven.
        for (std::size_t at = 0; at < long_.size(); at += 10)
            text += body.Next(std::span(long_).subspan(at, std::min<std::size_t>(10, long_.size() - at)));
        text += AsmListingTail(c.syntax);
        EXPECT_EQ(text, FormatAsmListing(long_, "x.asm", c.syntax));
        EXPECT_EQ(text.find('\r'), std::string::npos);
        std::size_t dataLines = 0;
        // Only data lines start with a space, so the commented length line is not counted although
        // it has commas. The 57 bytes must give lines of 28, 28 and 1.
        for (std::size_t at = text.find("\n "); at != std::string::npos; at = text.find("\n ", at + 1)) {
            ++dataLines;
            const std::size_t end = text.find('\n', at + 1);
            const std::size_t items = 1 + std::count(text.begin() + at, text.begin() + end, ',');
            EXPECT_EQ(items, dataLines < 3 ? 28u : 1u);
        }
        EXPECT_EQ(dataLines, 3u);
        EXPECT_EQ(FormatAsmListing(long_, "x.asm", c.syntax).back(), '\n');
    }
    // An unknown name gives no syntax instead of falling back to the default one.
    EXPECT_EQ(ListingSyntaxFromName("DB"), std::nullopt);
}

// An underscore is also the label when nothing stands before the first dot or there is no dot,
// since an identifier cannot be empty.
TEST(AsmListing, IdentifierLabels) {
    const struct {
        const char* name;
        const char* label;
    } cases[] = {
        {"tone_8N.asm", "tone_8N"}, {"2x.asm", "_2x"},         {"a-b c.d.asm", "a_b_c"},
        {"\xC3\xA9t\xC3\xA9.asm", "_t_"}, {"nodot", "_"},       {"%s.asm", "_s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ListingLabel(c.name, TListingSyntax::Gas), c.label);
        EXPECT_EQ(ListingLabel(c.name, TListingSyntax::Sdas), c.label);
    }
    // The default syntax keeps the leading digit, the space and the non-ASCII bytes as they are.
    EXPECT_EQ(ListingLabel("2 b\xC3\xA9.asm", TListingSyntax::Db), "2 b\xC3\xA9");
}
