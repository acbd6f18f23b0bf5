#pragma once
#include <cstdint>

// The quantiser's constants. The chip's decoder reconstructs with exactly these
// numbers; never change one.
struct TCodecTables {
    std::int16_t LevelTable[32][8]; // [StepIndex][magnitude]
    std::int8_t AdaptTable[32][8];  // [StepIndex][magnitude]
};

inline constexpr std::int16_t LevelScale9 = 128;

extern const TCodecTables kCodecTables8; // 8-bit resolution
extern const TCodecTables kCodecTables9; // 9-bit resolution

// Copies the pair of the resolution (8 or 9) into the working tables; any
// other value leaves them as they are.
void LoadCodecTables(TCodecTables& working, int resolution);

inline constexpr int kMaxStepIndex = 31;

// The one clamp of the quantiser state: every adaptation ends in 0..31.
constexpr int ClampStepIndex(int sum) { return sum < 0 ? 0 : (sum > kMaxStepIndex ? kMaxStepIndex : sum); }

// New StepIndex after a code of this magnitude at this StepIndex, clamped to
// 0..31. Inline: the search adapts for every candidate it expands.
inline std::int8_t AdaptStepIndex(const TCodecTables& tables, std::int8_t stepIndex, int magnitude) {
    return static_cast<std::int8_t>(ClampStepIndex(stepIndex + tables.AdaptTable[stepIndex][magnitude]));
}

// searchCode 0..15: magnitude = code / 2, sign = code % 2 (1 subtracts).
std::int8_t Reconstruct8(const TCodecTables& tables, std::int8_t previous, std::int8_t stepIndex, int searchCode);
// 32-bit result; the caller tests it against -32768..32767.
std::int32_t Reconstruct9(const TCodecTables& tables, std::int16_t previous, std::int8_t stepIndex, int searchCode);
