/*
 * These tests pin down the two codec table pairs and the small functions that read them. A 4-bit
 * code holds a sign in bit 0 and a magnitude in the bits above, and the current step index picks
 * the table row. LevelTable then gives the size of the move, and AdaptTable the change to the step
 * index. The first tests check the shape of the tables, then rows typed by hand, and the last ones
 * check loading, the step update and the reconstruction at 8 and 9 bits.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "codec/CodecTables.h"

namespace {

// Tests that loop over this array state rules shared by both resolutions; rules with different
// limits name each table directly.
const TCodecTables* const kBoth[] = {&kCodecTables8, &kCodecTables9};

// Equal neighbours are allowed because the top rows saturate: row 31 of the 8-bit table ends in
// 126, 127, 127, 127.
TEST(CodecTables, LevelRowsNeverDecreaseWithMagnitude) {
    for (const TCodecTables* tables : kBoth)
        for (int row = 0; row < 32; ++row)
            for (int m = 1; m < 8; ++m) {
                SCOPED_TRACE(testing::Message() << "row " << row << " m " << m);
                EXPECT_LE(tables->LevelTable[row][m - 1], tables->LevelTable[row][m]);
            }
}

// In rows 0 to 2, codes 0 and 1 both leave the value unchanged, which frees code 1 to serve as the
// end marker there. From row 3 up, magnitude 0 moves the value by at least one level.
TEST(CodecTables, MagnitudeZeroReconstructsNothingOnlyInRowsZeroToTwo) {
    for (const TCodecTables* tables : kBoth)
        for (int row = 0; row < 32; ++row) {
            SCOPED_TRACE(row);
            if (row <= 2)
                EXPECT_EQ(tables->LevelTable[row][0], 0);
            else
                EXPECT_GE(tables->LevelTable[row][0], 1);
        }
}

TEST(CodecTables, TopRowsRepeatTheirTopValue) {
    for (int row = 30; row < 32; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(kCodecTables8.LevelTable[row][7], 127);
        EXPECT_EQ(kCodecTables9.LevelTable[row][7], 254);
        EXPECT_EQ(kCodecTables8.LevelTable[row][6], 127);
        EXPECT_EQ(kCodecTables9.LevelTable[row][6], 254);
    }
}

// The upper limits are the values at which the top rows saturate. The 9-bit levels are still
// unscaled here; Reconstruct9 multiplies them by 128.
TEST(CodecTables, LevelValuesFitTheirResolution) {
    for (int row = 0; row < 32; ++row)
        for (int m = 0; m < 8; ++m) {
            SCOPED_TRACE(testing::Message() << "row " << row << " m " << m);
            EXPECT_GE(kCodecTables8.LevelTable[row][m], 0);
            EXPECT_LE(kCodecTables8.LevelTable[row][m], 127);
            EXPECT_GE(kCodecTables9.LevelTable[row][m], 0);
            EXPECT_LE(kCodecTables9.LevelTable[row][m], 254);
        }
}

// Small magnitudes shrink the step and large ones grow it. Magnitude 3 is the turning point: it
// holds the row up to 26 and lowers it from 27 on.
TEST(CodecTables, AdaptColumnsMoveTheStepAsDocumented) {
    for (int row = 0; row < 32; ++row) {
        SCOPED_TRACE(row);
        const std::int8_t* a = kCodecTables8.AdaptTable[row];
        EXPECT_EQ(a[0], row <= 19 ? -1 : row <= 29 ? -2 : -3);
        EXPECT_LT(a[1], 0);
        EXPECT_LT(a[2], 0);
        if (row <= 26)
            EXPECT_EQ(a[3], 0);
        else
            EXPECT_LT(a[3], 0);
        EXPECT_EQ(a[4], 1);
        EXPECT_EQ(a[5], 1);
        EXPECT_EQ(a[6], 1);
        EXPECT_EQ(a[7], row <= 10 ? 4 : row == 11 ? 5 : 6);
        for (int m = 0; m < 8; ++m) {
            // The sums may leave the range 0 to 31, so AdaptStepIndex has to clamp. Row 0 with
            // magnitude 0 gives -1, and row 31 with magnitude 7 gives 31 + 6 = 37.
            EXPECT_GE(row + a[m], -1);
            EXPECT_LE(row + a[m], 37);
        }
    }
}

TEST(CodecTables, AdaptTablesAreEqualAndLevelTablesDifferInEveryRow) {
    for (int row = 0; row < 32; ++row) {
        SCOPED_TRACE(row);
        // One differing entry is enough for a row. This catches a level table filled by mistake
        // with rows of the other resolution, which the checks shared by both tables would let
        // through.
        bool differ = false;
        for (int m = 0; m < 8; ++m) {
            EXPECT_EQ(kCodecTables8.AdaptTable[row][m], kCodecTables9.AdaptTable[row][m]);
            differ = differ || kCodecTables8.LevelTable[row][m] != kCodecTables9.LevelTable[row][m];
        }
        EXPECT_TRUE(differ);
    }
}

// Rows typed again from the chip's documentation, independently of the source.
TEST(CodecTables, SpotRowsMatchTheChip) {
    using TRow = std::array<int, 8>;
    // Level picks the table to read: LevelTable when true, AdaptTable when false.
    struct TCase {
        const TCodecTables* Tables;
        bool Level;
        int Row;
        TRow Values;
    };
    const TCase cases[] = {
        {&kCodecTables8, true, 0, {0, 1, 3, 5, 6, 8, 10, 11}},
        {&kCodecTables8, true, 3, {1, 3, 6, 9, 11, 13, 15, 16}},
        {&kCodecTables8, true, 12, {2, 8, 15, 21, 26, 33, 44, 77}},
        {&kCodecTables8, true, 21, {5, 17, 30, 42, 52, 65, 79, 102}},
        {&kCodecTables8, true, 28, {13, 32, 52, 69, 94, 98, 120, 121}},
        {&kCodecTables8, true, 31, {19, 41, 58, 97, 126, 127, 127, 127}},
        {&kCodecTables9, true, 0, {0, 1, 2, 4, 5, 8, 10, 13}},
        {&kCodecTables9, true, 4, {2, 5, 10, 15, 20, 26, 35, 50}},
        {&kCodecTables9, true, 12, {4, 17, 30, 42, 56, 71, 97, 160}},
        {&kCodecTables9, true, 18, {9, 29, 48, 67, 87, 109, 137, 180}},
        {&kCodecTables9, true, 27, {24, 60, 99, 131, 164, 193, 221, 240}},
        {&kCodecTables9, true, 31, {30, 77, 121, 179, 245, 254, 254, 254}},
        {&kCodecTables8, false, 11, {-1, -1, -1, 0, 1, 1, 1, 5}},
        {&kCodecTables8, false, 26, {-2, -2, -1, 0, 1, 1, 1, 6}},
        {&kCodecTables9, false, 29, {-2, -2, -2, -2, 1, 1, 1, 6}},
        {&kCodecTables9, false, 31, {-3, -3, -2, -2, 1, 1, 1, 6}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Tables == &kCodecTables8 ? "8-bit" : "9-bit")
                                        << (c.Level ? " level" : " adapt") << " row " << c.Row);
        for (int m = 0; m < 8; ++m) {
            // The conditional brings both element types to int, so an std::int8_t entry is
            // compared and printed as a number rather than as a character.
            const int actual = c.Level ? c.Tables->LevelTable[c.Row][m] : c.Tables->AdaptTable[c.Row][m];
            EXPECT_EQ(actual, c.Values[static_cast<std::size_t>(m)]) << "m " << m;
        }
    }
}

// Resolution 7 must leave the zeroed tables alone. Loading 9 and then 8 shows that a second load
// overwrites every entry of the first, and resolution 0 must then keep the 8-bit tables in place.
TEST(CodecTables, LoadReplacesBothTablesAndIgnoresOtherResolutions) {
    TCodecTables working{};
    LoadCodecTables(working, 7);
    EXPECT_EQ(working.LevelTable[31][7], 0);
    EXPECT_EQ(working.AdaptTable[31][7], 0);

    LoadCodecTables(working, 9);
    EXPECT_EQ(working.LevelTable[31][7], 254);
    LoadCodecTables(working, 8);
    for (int row = 0; row < 32; ++row)
        for (int m = 0; m < 8; ++m) {
            EXPECT_EQ(working.LevelTable[row][m], kCodecTables8.LevelTable[row][m]);
            EXPECT_EQ(working.AdaptTable[row][m], kCodecTables8.AdaptTable[row][m]);
        }
    LoadCodecTables(working, 0);
    EXPECT_EQ(working.LevelTable[31][7], 127);
}

TEST(CodecTables, AdaptStepIndexClampsToTheTable) {
    struct TCase {
        int Step, Magnitude, Expected;
    };
    // Each result is the step plus AdaptTable[step][magnitude], held within 0 to 31. Step 11 with
    // magnitude 7 gives 11 + 5 = 16, step 30 with magnitude 0 gives 30 - 3 = 27, and step 0 with
    // magnitude 0 would give -1 and stays at 0.
    const TCase cases[] = {
        {0, 0, 0}, {31, 7, 31}, {11, 7, 16}, {30, 0, 27}, {27, 3, 26}, {0, 7, 4}, {29, 0, 27},
    };
    for (const TCodecTables* tables : kBoth)
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.Step << "," << c.Magnitude);
            EXPECT_EQ(AdaptStepIndex(*tables, static_cast<std::int8_t>(c.Step), c.Magnitude), c.Expected);
        }
}

TEST(CodecTables, Reconstruct8WrapsAroundAndMagnitudeZeroIsSilentAtLowRows) {
    struct TCase {
        int Previous, Step, Code, Expected;
    };
    // Code 10 is magnitude 5 with a plus sign. In row 0 that is level 8, so 120 + 8 = 128 wraps to
    // -128. In the last case code 15 subtracts 77 from -100, and -177 wraps to 79.
    const TCase cases[] = {
        {5, 2, 0, 5},
        {5, 2, 1, 5},
        {5, 0, 1, 5},
        {5, 3, 1, 4},
        {5, 3, 0, 6},
        {120, 0, 10, -128},
        {-128, 0, 3, 127},
        {0, 31, 14, 127},
        {0, 31, 15, -127},
        {127, 31, 14, -2},
        {-100, 12, 15, -177 + 256},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Previous << "," << c.Step << "," << c.Code);
        EXPECT_EQ(
            Reconstruct8(kCodecTables8, static_cast<std::int8_t>(c.Previous), static_cast<std::int8_t>(c.Step), c.Code),
            c.Expected);
    }
}

TEST(CodecTables, Reconstruct9ScalesLevelsAndReportsOutOfRangeValues) {
    struct TCase {
        int Previous, Step, Code, Expected;
    };
    // Levels count in units of 128: step 31 with code 0 adds 30 * 128 = 3840, so 32640 becomes
    // 36480. That doesn't fit in 16 bits and is returned as it is, so a caller must check the
    // range before narrowing the result.
    const TCase cases[] = {
        {0, 3, 1, -128},          {32640, 31, 0, 36480}, {0, 31, 14, 32512}, {-32768, 0, 1, -32768},
        {-32768, 31, 15, -65280}, {256, 2, 0, 256},      {256, 2, 1, 256},   {1024, 12, 15, 1024 - 160 * 128},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Previous << "," << c.Step << "," << c.Code);
        EXPECT_EQ(Reconstruct9(kCodecTables9, static_cast<std::int16_t>(c.Previous), static_cast<std::int8_t>(c.Step),
                               c.Code),
                  c.Expected);
    }
}

} // namespace
