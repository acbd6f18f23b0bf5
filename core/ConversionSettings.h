#pragma once
#include <optional>
#include <string>

#include "audio/PrepareOptions.h"
#include "writers/ListingSyntax.h"

// What the output holds: plain PCM for the chip ("PCM File") or a coded
// stream ("ADPCM Files"). The values are the window's list order.
enum class TOutputFormat { Pcm, Adpcm };

// The chip's decoder resolution.
enum class TResolution { Bits8, Bits9 };

// How the codes are searched: one sample ahead ("Fast Mode"), two ahead
// ("Normal Mode"), or the stream closest to the source over the whole file
// ("Best Mode"). The values are the window's button order.
enum class TCodingMode { Fast, Normal, Best };

// Everything said of a coding mode, in one place: its word on the command line
// and in sound sets, its letter in output names, its label in the window, how
// many samples ahead its search looks (0: the whole file) and what the help
// says of it. The rows are in the order of the enum.
struct TCodingModeRow {
    TCodingMode Mode;
    const char* Word;
    char Letter;
    const char* Label;
    int LookAheadDepth;
    const char* Help;
};
inline constexpr TCodingModeRow kCodingModes[] = {
    {TCodingMode::Fast, "fast", 'F', "Fast Mode", 1, "1 sample ahead"},
    {TCodingMode::Normal, "normal", 'N', "Normal Mode", 2, "2 ahead"},
    {TCodingMode::Best, "best", 'B', "Best Mode", 0, "the stream closest to the source over the whole file; slow"},
};

inline const TCodingModeRow& CodingModeRow(TCodingMode mode) {
    for (const TCodingModeRow& row : kCodingModes)
        if (row.Mode == mode) return row;
    return kCodingModes[1];
}
// How many samples ahead the search of Fast and Normal Mode looks; Best Mode
// searches the whole file and has no such depth.
inline int LookAheadDepthOf(TCodingMode mode) { return CodingModeRow(mode).LookAheadDepth; }
// The letter of the mode in output names: F, N or B.
inline char ModeLetterOf(TCodingMode mode) { return CodingModeRow(mode).Letter; }
inline const char* ModeWord(TCodingMode mode) { return CodingModeRow(mode).Word; }
inline std::optional<TCodingMode> ModeOfLetter(char letter) {
    for (const TCodingModeRow& row : kCodingModes)
        if (row.Letter == letter) return row.Mode;
    return std::nullopt;
}

inline int BitsOf(TResolution resolution) { return resolution == TResolution::Bits9 ? 9 : 8; }
inline TResolution ResolutionOfBits(int bits) { return bits == 9 ? TResolution::Bits9 : TResolution::Bits8; }

// The words of the command line and of sound sets: "adpcm", "pcm", in the
// order the help lists them.
struct TOutputFormatRow {
    TOutputFormat Format;
    const char* Word;
};
inline constexpr TOutputFormatRow kOutputFormats[] = {{TOutputFormat::Adpcm, "adpcm"}, {TOutputFormat::Pcm, "pcm"}};
inline const char* FormatWord(TOutputFormat format) { return format == TOutputFormat::Pcm ? "pcm" : "adpcm"; }

// The conversion settings as the user chose them, in the window or on the
// command line. Nothing derived from a source (output names, its folder) is
// kept here: PlanJob makes those for each source.
struct TConversionSettings {
    TOutputFormat Format = TOutputFormat::Adpcm;
    TResolution Resolution = TResolution::Bits8;
    TCodingMode Mode = TCodingMode::Normal; // of an ADPCM stream
    std::string DestinationFolder;  // the chosen folder; unused while following the source
    bool FollowSourceFolder = true; // outputs go into each source's own folder
    bool ListingEnabled = true;
    TListingSyntax ListingSyntax = TListingSyntax::Db; // the assembler the listing is for
    bool PreviewEnabled = false;
    bool CArrayEnabled = false;  // a C header beside the listing
    TPrepareOptions Preparation; // off: sources are read as they are

    bool operator==(const TConversionSettings&) const = default;
};
