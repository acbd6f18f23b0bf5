#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "codec/CodecTables.h"

// What tells the two resolutions apart. The search, the encoder and the decoder
// are written once over one of these; nothing else in the codec asks which
// resolution it runs.
//
//   TSample       work sample, and the reconstructed value as it is kept
//   TPreview      one sample of the decoded preview
//   StartCost     the cost any real candidate of the search beats
//   Apply         previous +/- a level, in 32-bit arithmetic
//   InRange       whether the chip can hold a value Apply gave
//   Preview       the preview sample of a reconstructed value
//   WriteLead     the stream's bytes before the first code; returns the value
//                 the decoder starts from
//   ReadLead      the same value read back from a stream, none when the lead
//                 is missing or wrong
//   Played        the value the chip keeps when a code leaves the range (only
//                 the end marker can do that)

struct TResolution8 {
    using TSample = std::int8_t;
    using TPreview = std::uint8_t; // unsigned 8-bit PCM: value + 128
    static constexpr int Bits = 8;
    static constexpr std::int32_t StartCost = 1000; // > 3 x 255
    static constexpr std::size_t LeadLength = 1;

    // The chip adds the level as an 8-bit quantity and lets the sum wrap.
    static constexpr std::int32_t Apply(std::int32_t previous, int level, bool subtract) {
        const auto base = static_cast<std::uint8_t>(previous);
        const auto step = static_cast<std::uint8_t>(level);
        return static_cast<std::int8_t>(static_cast<std::uint8_t>(subtract ? base - step : base + step));
    }
    static constexpr bool InRange(std::int32_t) { return true; }
    static constexpr TPreview Preview(TSample value) { return static_cast<TPreview>(value + 128); }
    static constexpr TSample Played(std::int32_t value) { return static_cast<TSample>(value); }

    static const TCodecTables& Tables() { return kCodecTables8; }

    static TSample WriteLead(TSample first, std::vector<std::uint8_t>& stream) {
        stream.push_back(static_cast<std::uint8_t>(first));
        return first;
    }
    static std::optional<TSample> ReadLead(std::span<const std::uint8_t> stream) {
        if (stream.empty()) return std::nullopt;
        return static_cast<TSample>(stream[0]);
    }
};

struct TResolution9 {
    using TSample = std::int16_t;
    using TPreview = std::int16_t;
    static constexpr int Bits = 9;
    static constexpr std::int32_t StartCost = 300000; // > 3 x 65535
    static constexpr std::int32_t MinValue = -32768;
    static constexpr std::int32_t MaxValue = 32767;
    static constexpr std::size_t LeadLength = 2;
    static constexpr std::uint8_t LeadByte = 0x81;

    static constexpr std::int32_t Apply(std::int32_t previous, int level, bool subtract) {
        const std::int32_t delta = level * LevelScale9;
        return subtract ? previous - delta : previous + delta;
    }
    static constexpr bool InRange(std::int32_t value) { return value >= MinValue && value <= MaxValue; }
    static constexpr TPreview Preview(TSample value) { return value; }
    // Held at the nearest 9-bit level (a multiple of 128) rather than wrapped.
    static constexpr TSample Played(std::int32_t value) {
        constexpr std::int32_t top = MaxValue / LevelScale9 * LevelScale9;
        return static_cast<TSample>(value < MinValue ? MinValue : (value > top ? top : value));
    }

    static const TCodecTables& Tables() { return kCodecTables9; }

    // The first sample reduced to 8 bits the way the chip expects: shift by 7,
    // then halve toward zero. For negative samples this is not a plain shift
    // by 8 (-129 gives -1, -128 gives 0); the stream's first byte is defined
    // this way, so keep it.
    static constexpr std::int8_t FirstByte(TSample sample) { return static_cast<std::int8_t>((sample >> 7) / 2); }
    static constexpr TSample StartValue(std::int8_t firstByte) { return static_cast<TSample>(firstByte * 256); }

    static TSample WriteLead(TSample first, std::vector<std::uint8_t>& stream) {
        const std::int8_t byte = FirstByte(first);
        stream.push_back(LeadByte);
        stream.push_back(static_cast<std::uint8_t>(byte));
        return StartValue(byte);
    }
    static std::optional<TSample> ReadLead(std::span<const std::uint8_t> stream) {
        if (stream.size() < LeadLength || stream[0] != LeadByte) return std::nullopt;
        return StartValue(static_cast<std::int8_t>(stream[1]));
    }
};

// The reconstruction rule of either resolution: the value of searchCode
// (magnitude = code / 2, sign = code % 2, 1 subtracts) from previous at this
// StepIndex, before any range test.
template <class R>
constexpr std::int32_t Reconstruct(const TCodecTables& tables, std::int32_t previous, int stepIndex, int searchCode) {
    return R::Apply(previous, tables.LevelTable[stepIndex][searchCode / 2], searchCode % 2 != 0);
}
