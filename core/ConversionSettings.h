#pragma once
#include <string>

#include "audio/PrepareOptions.h"
#include "writers/AsmListing.h"

// The conversion settings as the window shows them. Every field mirrors one
// control of the "Conversion" page; the start values are the window's.
struct TConversionSettings {
    int OutputFormat = 1;           // 0 = "PCM File", 1 = "ADPCM Files"
    std::string Resolution = "8";   // "8" or "9"
    int Mode = 1;                   // 0 = "Fast Mode", 1 = "Normal Mode", 2 = "Best Mode"
    std::string DestinationFolder;  // prefix of every output path
    bool FollowSourceFolder = true; // destination follows the source's folder
    std::string BinaryName;
    std::string ListingName;
    bool ListingEnabled = true;
    TListingSyntax ListingSyntax = TListingSyntax::Db; // the assembler the listing is for
    std::string PreviewName;
    bool PreviewEnabled = false;
    bool CArrayEnabled = false;  // a C header beside the listing
    TPrepareOptions Preparation; // off: sources are read as they are
};

enum : int { kFormatPcm = 0, kFormatAdpcm = 1 };
enum : int { kModeFast = 0, kModeNormal = 1, kModeBest = 2 };

// How the codes are searched: one sample ahead ("Fast Mode"), two ahead
// ("Normal Mode"), or the stream closest to the source over the whole file
// ("Best Mode").
enum class TCodingMode { Fast, Normal, Best };

// The coding mode of the window's mode buttons (kModeFast..kModeBest).
inline TCodingMode CodingModeOf(int mode) {
    return mode == kModeFast ? TCodingMode::Fast : mode == kModeBest ? TCodingMode::Best : TCodingMode::Normal;
}

// The letter of the mode in output names: F, N or B.
inline char ModeLetterOf(int mode) { return mode == kModeFast ? 'F' : mode == kModeBest ? 'B' : 'N'; }

// The integer value of the resolution text; anything but "8" or "9" gives 0.
int ResolutionValue(const std::string& resolution);
