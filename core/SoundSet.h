#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/BankPlacement.h"
#include "core/ConversionSettings.h"
#include "core/SoundOptions.h"
#include "writers/ListingSyntax.h"

struct TSetSound {
    std::string Source;     // as the set file gives it
    std::string SourcePath; // relative to the set file's folder
    std::string Name;       // as given; empty: the C identifier of the binary's name
    TSoundOptions Options;  // this sound's own
    int Line = 0;           // of its [[sound]] header
    int SourceLine = 0;
    int NameLine = 0;
};

struct TSoundSet {
    std::string Path;          // the set file
    std::string OutputDir;     // as given
    std::string OutputDirPath; // relative to the set file's folder
    std::string Bank;          // as given; empty: no bank
    std::string BankPath;      // relative to the set file's folder
    std::uint64_t Align = 1;
    std::optional<std::uint64_t> Budget;
    // Fixed-size banks: every sound whole inside one bank of this many bytes.
    std::optional<std::uint64_t> BankSize;
    TBankPlacement Placement = TBankPlacement::Order;
    std::optional<std::uint64_t> BankCount; // the most banks the set may take
    bool BankFileEach = false;              // one file per bank beside the image
    TListingSyntax Syntax = TListingSyntax::Db;
    TSoundOptions Defaults;
    std::vector<TSetSound> Sounds;
    int OutputDirLine = 0;
    int BankLine = 0;
    int BudgetLine = 0;
    int BankSizeLine = 0;
    int SyntaxLine = 0;
};

enum class TSetProblemKind {
    Malformed,     // the file cannot be read as a set
    MissingSource, // a sound's source is not there
};

// One mistake in a set file: where it is and what is wrong.
struct TSetProblem {
    TSetProblemKind Kind = TSetProblemKind::Malformed;
    int Line = 0; // 0: the file as a whole
    std::string Key;
    std::string Text;
};

// "FILE:LINE: KEY: text", on one line.
std::string SetProblemLine(const std::string& setPath, const TSetProblem& problem);

struct TSetParse {
    TSoundSet Set; // meaningful only without problems
    std::vector<TSetProblem> Problems;
};

// Reads a set from its text; paths in it are taken relative to setPath's
// folder. Every mistake found is reported, not just the first.
TSetParse ParseSoundSet(std::string_view text, const std::string& setPath);
// The same from the file; a file that cannot be read is one problem.
TSetParse LoadSoundSet(const std::string& setPath);

// A path from the set file, relative to its folder unless absolute.
std::string SetRelativePath(const std::string& setPath, const std::string& path);

// The settings a sound is converted with: the options as convert would take
// them, outputs in the set's output folder.
TConversionSettings SoundSettings(const TSoundSet& set, const TSetSound& sound);

// A name as --c-array makes them: ASCII letters, digits and '_', not
// starting with a digit or '_', not a C keyword.
bool IsSoundName(std::string_view name);

// The set as a file ParseSoundSet reads back to the same set: [set], then
// [defaults] and each [[sound]] with only the options they set.
std::string FormatSoundSet(const TSoundSet& set);
