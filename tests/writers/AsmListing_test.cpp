#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "support/RecordingHost.h"
#include "support/TestFiles.h"
#include "writers/AsmListing.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2)
        lines.push_back(text.substr(start, pos - start));
    lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::uint8_t> Counting(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    std::iota(v.begin(), v.end(), std::uint8_t{0});
    return v;
}

} // namespace

TEST(AsmListing, WorkedExample) {
    std::vector<std::uint8_t> binary = {0x80};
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
        std::size_t size;
        std::size_t dataLines;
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
        ASSERT_EQ(lines.size(), 4 + c.dataLines);
        EXPECT_EQ(lines[2], c.lengthLine);
        EXPECT_EQ(lines[3], ";Data");
        EXPECT_NE(text.substr(text.size() - 2), "\r\n");
        std::size_t listed = 0;
        for (std::size_t i = 4; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i].rfind(" DB ", 0), 0u);
            const std::size_t items = (lines[i].size() - 4 + 1) / 5;
            if (i + 1 < lines.size()) {
                EXPECT_EQ(items, 28u);
            } else if (c.lastItems) {
                EXPECT_EQ(items, c.lastItems);
            }
            for (std::size_t k = 0; k < items; ++k) {
                const std::string item = lines[i].substr(4 + 5 * k, 4);
                EXPECT_EQ(std::stoul(item.substr(0, 3), nullptr, 16), (listed + k) % 256);
            }
            listed += items;
        }
        EXPECT_EQ(listed, c.size);
    }
}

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

TEST(AsmListing, WriteGoesIntoTheOutputAndReportsAFailedWrite) {
    TTempDir dir;
    const std::vector<std::uint8_t> binary = {0x0A, 0xFF};
    TOutputFile listing;
    ASSERT_TRUE(listing.Create(dir.File("a.asm")));
    EXPECT_TRUE(WriteAsmListing(binary, "a.asm", listing));
    ASSERT_TRUE(listing.Commit());
    EXPECT_EQ(ReadText(dir.File("a.asm")), FormatAsmListing(binary, "a.asm"));

    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TOutputFile full;
    ASSERT_TRUE(full.Create("/dev/full"));
    const std::vector<std::uint8_t> big(100000, 0x55); // more than the stream's buffer holds
    const bool written = WriteAsmListing(big, "a.asm", full);
    EXPECT_FALSE(written && full.Commit());
}

// A listing made piece by piece, in pieces cut anywhere, is the listing made
// at once; its head is as long whatever the length it states.
TEST(AsmListing, PiecesAddUpToTheWholeListing) {
    std::vector<std::uint8_t> binary(200);
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<std::uint8_t>(i * 7);
    for (const std::size_t piece : {1u, 27u, 28u, 29u, 200u}) {
        SCOPED_TRACE(piece);
        TAsmListingBody body;
        std::string text = AsmListingHead(static_cast<std::uint32_t>(binary.size()), "snd_8N.asm");
        for (std::size_t at = 0; at < binary.size(); at += piece)
            text += body.Next(std::span(binary).subspan(at, std::min(piece, binary.size() - at)));
        EXPECT_EQ(text, FormatAsmListing(binary, "snd_8N.asm"));
    }
    EXPECT_EQ(AsmListingHead(0, "a.asm").size(), AsmListingHead(0xFFFFFFFFu, "a.asm").size());
}
