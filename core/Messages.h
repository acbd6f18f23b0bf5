#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/Prepare.h"
#include "audio/WaveHeader.h"
#include "core/ConversionJob.h"

// The texts a run shows; the window and the command line share them.
std::string CantFindMessage(const std::string& path);
std::string NoSamplesMessage(const std::string& path);
std::string OutOfMemoryMessage(const std::string& path);
// An output that could not be created, or not written completely.
std::string CantCreateMessage(const std::string& path);
std::string WriteFailedMessage(const std::string& path);
inline constexpr const char* kEmptyPlaylistMessage = "Please Drag a sound file to the \"File List\".";

// An output that would be another output or the source: "its listing and
// its binary would both be ...".
std::string NameClashMessage(const std::string& source, const std::string& what, const std::string& other,
                             const std::string& path);
// A listing label that would hold a control character.
std::string LabelControlMessage(const std::string& source, const std::string& label);
// A source the preparation cannot read or prepare, with the reason.
std::string CantPrepareMessage(const std::string& source, const std::string& problem);
// A pipe or device given without a folder for its outputs.
std::string NotAFolderSourceMessage(const std::string& source);
// A folder given where a sound file belongs.
std::string FolderSourceMessage(const std::string& source);
// An output of one source that would replace a source of the same run.
std::string ReplacesSourceMessage(const std::string& source, TOutputKind kind, const std::string& output,
                                  const std::string& victim);
// A C header that would define a name another source's C header defines.
std::string CNameClashMessage(const std::string& source, const std::string& header, const std::string& name,
                              const std::string& otherHeader, const std::string& otherSource);
// Two sources of one run writing outputs of the same names.
std::string SharedOutputsWarning(const std::string& earlierSource, const std::string& laterSource,
                                 const std::string& output);
// The same pair as one line of the window's question before a run.
std::string SharedOutputsLine(const std::string& earlierSource, const std::string& laterSource,
                              const std::string& output);

// A name or path as one line of text: control characters are shown escaped
// (\n, \t, \r, \xNN), so that a diagnostic never spans two lines.
std::string EscapeControls(const std::string& text);

// "listing", "preview", "C header", "binary".
std::string OutputKindName(TOutputKind kind);

// The line for outputs that failed beside a binary that was kept:
// "SRC: listing and preview not written".
std::string NotWrittenLine(const std::string& sourcePath, const std::vector<TOutputKind>& kinds);

// The way out for a source only the preparation reads, in the window and on
// the command line.
inline constexpr const char* kPreparationHint =
    "Tick \"Preparation\" in the window or give --prepare on the command line to convert it.";
// The refusal of a width the coder does not take.
inline constexpr const char* kBitsMessage = "The bits per sample must be 16 or 8 bits.";
// A RIFF/WAVE file that is not PCM.
std::string NotPcmMessage(const std::string& path, std::uint16_t formatTag);
// A stream source that goes on beyond limit bytes.
std::string StreamTooLongMessage(const std::string& path, std::uint64_t limit);
// The status bar's two texts for a source: a wave's rate, width and channels,
// or the upper-cased type of anything else.
TSourceDescription DescribeSource(const std::string& sourceName, const std::string& sourceType,
                                  const TWaveHeader& header, const std::string& sourcePath);
// After the refusal of a width, for coded sound: "It has 12."
std::string ItHasBitsText(unsigned bits);
// The refusal of coded sound read without preparation; format as the
// sound-file library names it.
std::string NeedsPreparationMessage(const std::string& path, const std::string& format);

TFailure MakeFailure(TFailureKind kind, const std::string& path, std::uint16_t formatTag = 0);

// The preparation's problems (core/PrepareMessages.cpp).
// The sentence for options that cannot be used.
std::string PrepareOptionsText(const TPrepareOptionsProblem& problem);
// A failed preparation of the file at path, as one line naming it.
std::string PrepareFailureMessage(const TPrepareFailure& failure, const std::string& path);
// A sound file the sound-file reader could not read: Can't read "PATH": <why>.
std::string SoundFileErrorMessage(const TSoundFileError& error);
// Samples beyond full scale that saturated.
std::string ClippedWarning(const std::string& path, std::uint64_t clipped);
// What a sound file lost to damage and what its decoder said, one line each.
std::vector<std::string> SoundFileWarningLines(const TSoundFileWarnings& warnings);
// Every warning of a preparation, one line each: the reader's, then the clipping.
std::vector<std::string> PreparedWarnings(const TPreparedWave& prepared, const std::string& path);

// The window's own questions and lines (labels and tooltips stay with their
// controls).
// Before a run whose entries share outputs: the shared pairs (SharedOutputsLine).
std::string SharedOutputsQuestion(const std::vector<std::string>& lines);
inline constexpr const char* kCreateFolderQuestion = "The specified directory does not exist. Create it?";
std::string SaveChangesQuestion(const std::string& setName);
// Opening a set replaces a playlist whose entries are in no set.
std::string DropPlaylistQuestion(std::size_t entries);
// Saving over a set file whose layout cannot be kept.
std::string RewriteSetQuestion(const std::string& setName);
// The remembered destination folder that no longer exists.
std::string DestinationGoneLine(const std::string& folder);
inline constexpr const char* kSetDialogNoOutputDirText = "The output folder must not be empty.";
inline constexpr const char* kSetDialogAlignText = "The alignment must be a whole number of bytes, at least 1.";
inline constexpr const char* kSetDialogBudgetText = "The budget must be a whole number of bytes, or empty.";
std::string SetBuildingLine(const std::string& setName);
inline constexpr const char* kSetBuildStoppedLine = "set build stopped";

// The set file's problems, each shown after its line and key.
// What a value is or should be.
enum class TSetValue { Table, Array, String, Integer, Number, Flag, DateTime, Level, SetTable, DefaultsTable, Sounds };
std::string SetWrongTypeText(TSetValue expected, TSetValue found);
std::string SetOutOfRangeText(std::int64_t value, std::int64_t low, std::int64_t high);
std::string SetNotOneOfText(const std::string& text, const std::vector<const char*>& choices);
// Where a key stands; its unknown keys are answered with the known ones.
enum class TSetTable { File, Set, Defaults, Sound };
std::string SetUnknownKeyText(TSetTable where);
std::string SetNotIdentifierText(const std::string& name);
inline constexpr const char* kSetEmptyText = "must not be empty";
inline constexpr const char* kSetNeedsBankSizeText = "only with bank-size (the banks' size in bytes)";
inline constexpr const char* kSetNoOutputDirText = "missing in [set] (the folder for the outputs)";
inline constexpr const char* kSetNoSourceText = "missing in [[sound]] (the sound file to convert)";
inline constexpr const char* kSetNoSetText = "missing: the file needs a [set] table with output-dir";
inline constexpr const char* kSetUnreadableText = "cannot be read";
// Whose file a path of the plan is: a file of the bank, or a sound's output.
std::string SetBankFileOwner(int bankLine);
std::string SetSoundOutputOwner(int soundLine);
std::string SetNameTakenText(const std::string& name, int otherLine);
std::string SetOutputTakenText(const std::string& output, const std::string& owner);
std::string SetSourceTakenText(const std::string& owner);
std::string SetNotAFolderText(const std::string& outputDir);
// 1234567 as "1,234,567".
std::string GroupedDigits(std::uint64_t value);
// "HELLO is 20000 bytes, longer than a bank of 16384 bytes"
std::string LongerThanBankText(const std::string& name, std::uint64_t length, std::uint64_t bankSize);
// "needs 4 banks of 16384 bytes, 3 allowed; 5000 bytes do not fit: A, B"
std::string TooManyBanksText(std::size_t needed, std::uint64_t allowed, std::uint64_t bankSize,
                             const std::vector<std::string>& left, std::uint64_t missing);
// "3 banks of 16384 B, 2,120 B free in the last"
std::string BanksUseText(std::size_t count, std::uint64_t bankSize, std::uint64_t freeInLast);
// A bank over its budget: subject (the bank or the set file), and the largest
// sounds by name and length.
std::string OverBudgetText(const std::string& subject, std::uint64_t total, std::uint64_t budget,
                           const std::vector<std::pair<std::string, std::uint64_t>>& largest);
// The build's closing line; the bank's size once it was built.
std::string SetBuildSummaryText(std::size_t converted, std::size_t upToDate, std::size_t failed,
                                std::optional<std::uint64_t> bankBytes, std::optional<std::uint64_t> budget);
// A dry run's count.
std::string SetDueLine(std::size_t due, std::size_t upToDate);

// The command line's own lines (command-line help stays with its options).
std::string ConvertUsageLine(const std::string& problem);
std::string ConvertSummaryLine(std::size_t succeeded, std::size_t failed, bool dryRun);
std::string NotANumberText(const std::string& text);
inline constexpr const char* kNoPreparationBuiltText =
    "this build has no preparation (it was made without the sound-file and resampling libraries)";
inline constexpr const char* kEmptyFolderText = "the folder must not be empty";
inline constexpr const char* kInterruptedLine = "interrupted";
std::string DecodeNotAStreamLine(const std::string& input, int resolution);
std::string DecodeNoEndMarkerLine(const std::string& input);
std::string DecodeLeadByte9Warning(const std::string& input);
std::string DecodeBytesAfterEndWarning(const std::string& input, std::uint64_t after);
std::string DecodeTooLongLine(const std::string& input);
inline constexpr const char* kDecodeReaderGoneLine =
    "zovirava-cli decode: the reader of standard output went away; the wave is incomplete";
std::string CompareNoSamplesLine(const std::string& path);
std::string CompareRatesWarning(std::uint32_t rateA, std::uint32_t rateB);
std::string CompareChannelsWarning(std::uint16_t channelsA, std::uint16_t channelsB);
std::string CompareLengthsLine(std::size_t countA, std::size_t countB, std::size_t compared);
// Options that rule each other out; the reason, or nothing.
inline constexpr const char* kPreviewNeedsAdpcmText =
    "--preview needs --format adpcm (a PCM file is what the chip plays)";
inline constexpr const char* kReportNeedsAdpcmText = "--report needs --format adpcm";
inline constexpr const char* kCArrayNeedsListingText =
    "--c-array needs the listing, beside which the header is written: leave out --no-listing";
inline constexpr const char* kCArrayNoPcm9ListingText =
    "--c-array needs a listing, and --format pcm --resolution 9 writes none";
// decode without --resolution, of a stream whose name does not tell it.
// "_8F, _8N, _8B, _9F, _9N or _9B": the endings of the names of streams.
std::string StreamNameEndingsText();
std::string DecodeNeedsResolutionLine(const std::string& input);
// A command that ran out of memory, naming the files it was given.
enum class TCommandKind { Info, Convert, Build, Decode, Compare };
std::string CommandOutOfMemoryLine(TCommandKind command, const std::string& file = {}, const std::string& other = {});
