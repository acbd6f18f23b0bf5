/*
 * Codes one small wave to disk while a folder blocks the listing's path, then checks which outputs
 * the result holds and which it names as not written.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/conversion/ConvertFile.h"
#include "core/conversion/OutputNaming.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

// The window shows which outputs failed beside a binary that was kept.
TEST(ConvertFile, OutputsThatFailBesideAKeptBinaryAreNamed) {
    TTempDir dir;
    WriteBytes(dir.File("a.wav"), MakeWave16(1, 8000, {0, 900, -900, 1800, 0}));
    fs::create_directories(dir.Path() / "a_8N.asm"); // the listing cannot be created
    TConversionSettings settings;
    settings.PreviewEnabled = true;
    settings.CArrayEnabled = true;
    const TConversionResult result = ConvertFile(PlanJob(settings, dir.File("a.wav")));
    ASSERT_NE(result.Output(TOutputKind::Binary), nullptr);
    EXPECT_NE(result.Output(TOutputKind::Preview), nullptr);
    // Only the listing's path is blocked, yet the C array is missing too: it is not kept without
    // its listing, and adds no second failure.
    EXPECT_EQ(result.NotWritten, (std::vector<TOutputKind>{TOutputKind::Listing, TOutputKind::CArray}));
    ASSERT_EQ(result.Failures.size(), 1u);
    EXPECT_EQ(result.Failures[0].Kind, TFailureKind::CantCreate);
}
