#pragma once
#include <cstdint>
#include <optional>

#include "core/ConversionSettings.h"

// A level option that may be switched on with its default level, with a
// level of its own, or off (to override a default): normalize, trim.
struct TLevelOption {
    bool On = false;
    double Dbfs = 0.0;
    bool operator==(const TLevelOption&) const = default;
};

// The conversion options as given, each or not: on the command line, in a
// set's [defaults] or a sound of it. What is not given comes from further up
// (a sound's from the set's defaults), then from the settings' own defaults.
// Each field is a row of the option table (core/ConversionOptions.h).
struct TSoundOptions {
    std::optional<TOutputFormat> Format;
    std::optional<TResolution> Resolution;
    std::optional<TCodingMode> Mode;
    std::optional<bool> NoListing;
    std::optional<TListingSyntax> ListingSyntax; // a set gives it in [set], for every sound
    std::optional<bool> Preview;
    std::optional<bool> CArray;
    std::optional<bool> Prepare;
    std::optional<std::uint32_t> Rate;
    std::optional<bool> Mono;
    std::optional<TLevelOption> Normalize;
    std::optional<double> Gain;
    std::optional<bool> Dc;
    std::optional<TLevelOption> Trim;
    std::optional<bool> Dither;
    bool operator==(const TSoundOptions&) const = default;
};

// Each option set in `own` replaces the one in `base`.
TSoundOptions MergeSoundOptions(const TSoundOptions& base, const TSoundOptions& own);
