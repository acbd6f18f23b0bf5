#pragma once
#include <string>
#include <string_view>

#include "audio/PrepareOptions.h"
#include "writers/AsmListing.h"

// What the output holds: plain PCM for the chip ("PCM File") or a coded
// stream ("ADPCM Files"). The values are the window's list order.
enum class TOutputFormat { Pcm, Adpcm };

// The chip's decoder resolution.
enum class TResolution { Bits8, Bits9 };

// How the codes are searched: one sample ahead ("Fast Mode"), two ahead
// ("Normal Mode"), or the stream closest to the source over the whole file
// ("Best Mode"). The values are the window's button order.
enum class TCodingMode { Fast, Normal, Best };

// How many samples ahead the search of Fast and Normal Mode looks; Best Mode
// searches the whole file and has no such depth.
inline int LookAheadDepthOf(TCodingMode mode) { return mode == TCodingMode::Fast ? 1 : 2; }

inline int BitsOf(TResolution resolution) { return resolution == TResolution::Bits9 ? 9 : 8; }

// The letter of the mode in output names: F, N or B.
inline char ModeLetterOf(TCodingMode mode) {
    return mode == TCodingMode::Fast ? 'F' : mode == TCodingMode::Best ? 'B' : 'N';
}

// The words of the command line and of sound sets: "pcm", "adpcm"; "fast",
// "normal", "best". A word that is none of them gives the default (callers
// take only checked words).
inline const char* FormatWord(TOutputFormat format) { return format == TOutputFormat::Pcm ? "pcm" : "adpcm"; }
inline const char* ModeWord(TCodingMode mode) {
    return mode == TCodingMode::Fast ? "fast" : mode == TCodingMode::Best ? "best" : "normal";
}
inline TOutputFormat FormatOfWord(std::string_view word) {
    return word == "pcm" ? TOutputFormat::Pcm : TOutputFormat::Adpcm;
}
inline TCodingMode ModeOfWord(std::string_view word) {
    return word == "fast" ? TCodingMode::Fast : word == "best" ? TCodingMode::Best : TCodingMode::Normal;
}
inline TResolution ResolutionOfBits(int bits) { return bits == 9 ? TResolution::Bits9 : TResolution::Bits8; }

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
