#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "audio/PrepareOptions.h"
#include "core/ConversionSettings.h"
#include "core/SoundOptions.h"

// The conversion options, one row each: the command line's options and help,
// the set file's keys (reader, writer, merge, the "known keys" message), the
// window's stored settings and the build record's fingerprint are all made
// from this table. What an option does is written where it is done; the row
// only says what it is called, what values it takes and where it is kept.
//
// A new option: a field in TSoundOptions, a field in the settings that its
// work reads, one row below (in the order the help lists it), its work, its
// test. Its type decides how it is read and written everywhere: a flag
// (bool), a choice of words (an enum with a TChoice below), a whole number in
// a range (std::uint32_t, TResolution), a number (double) or a level that may
// be switched on bare (TLevelOption).

enum class TOptionType { Flag, Choice, Integer, Number, Level };

// Where a set file gives the option: in [defaults] and each [[sound]], or
// once for the whole set in [set].
enum class TOptionPlace { Sound, Set };

// Whether the option belongs to the preparation: its switch (--prepare), or
// one of its steps, any of which turns it on.
enum class TOptionGroup { Conversion, PreparationSwitch, PreparationStep };

// How the window's store keeps the value: in the type's own form (a flag, a
// whole number, a level that is absent while off, a choice's word, a
// resolution's digits), a flag kept the other way round (the store keeps
// "Listing", the option says "no-listing"), or a choice by its enum value
// (the window's list index).
enum class TStoredForm { Natural, Inverted, Index };

// What the build record's fingerprint takes of the option. The rows the first
// record layout hashed keep their place so that its records stay valid:
// Settings (a field of its own, after the source), Outputs (seen only through
// the outputs' paths), PreparationLine (in the one line of the preparation).
// A later option is Later: "key=value" is hashed only while it differs from
// its default, so that a record of sounds that do not use it stays valid.
enum class TRecordPart { Settings, Outputs, PreparationLine, Later };

// The untyped columns of a row.
struct TOptionInfo {
    const char* Key;      // in set files
    const char* Flag;     // on the command line
    const char* StoreKey; // "Group/Name" in the window's stored settings
    const char* Help;     // without the default, which the help adds
    TOptionGroup Group = TOptionGroup::Conversion;
    TOptionPlace Place = TOptionPlace::Sound;
    bool ShowDefault = false;    // the help ends in "(default X)", X from TConversionSettings{}
    std::int64_t Low = 0;        // the range of a whole number
    std::int64_t High = 0;
    double DefaultLevel = 0;     // the level of a bare level option (or `true` in a set)
    TStoredForm Stored = TStoredForm::Natural;
    TRecordPart Recorded = TRecordPart::Later;

    bool Preparation() const { return Group != TOptionGroup::Conversion; }
};

// Where a row's value lives in the settings: Apply puts a given value (or,
// with nothing given, the default) into them, Read takes it out again as the
// value an option would give (nothing where the settings hold "off").
template <typename T> struct TOptionRow {
    TOptionInfo Info;
    std::optional<T> TSoundOptions::*Field;
    void (*Apply)(TConversionSettings&, const std::optional<T>&);
    std::optional<T> (*Read)(const TConversionSettings&);
};

// The words of a choice, in the order the help and messages list them.
template <typename T> struct TChoice;
template <> struct TChoice<TOutputFormat> {
    static std::vector<TOutputFormat> Values() {
        std::vector<TOutputFormat> values;
        for (const TOutputFormatRow& row : kOutputFormats) values.push_back(row.Format);
        return values;
    }
    static const char* Word(TOutputFormat format) { return FormatWord(format); }
};
template <> struct TChoice<TCodingMode> {
    static std::vector<TCodingMode> Values() {
        std::vector<TCodingMode> values;
        for (const TCodingModeRow& row : kCodingModes) values.push_back(row.Mode);
        return values;
    }
    static const char* Word(TCodingMode mode) { return ModeWord(mode); }
    // The help lists the modes with what each does.
    static const char* Help(TCodingMode mode) { return CodingModeRow(mode).Help; }
};
template <> struct TChoice<TListingSyntax> {
    static std::vector<TListingSyntax> Values() { return {std::begin(kListingSyntaxes), std::end(kListingSyntaxes)}; }
    static const char* Word(TListingSyntax syntax) { return ListingSyntaxName(syntax); }
};

template <typename T> concept ChoiceOption = requires(T value) { TChoice<T>::Word(value); };
template <typename T> concept IntegerOption = std::is_same_v<T, TResolution> || std::is_same_v<T, std::uint32_t>;

template <typename T> constexpr TOptionType OptionTypeOf() {
    if constexpr (std::is_same_v<T, bool>) return TOptionType::Flag;
    else if constexpr (ChoiceOption<T>) return TOptionType::Choice;
    else if constexpr (IntegerOption<T>) return TOptionType::Integer;
    else if constexpr (std::is_same_v<T, double>) return TOptionType::Number;
    else {
        static_assert(std::is_same_v<T, TLevelOption>, "an option type without its readers and writers");
        return TOptionType::Level;
    }
}

template <ChoiceOption T> std::vector<const char*> ChoiceWords() {
    std::vector<const char*> words;
    for (const T value : TChoice<T>::Values()) words.push_back(TChoice<T>::Word(value));
    return words;
}
template <ChoiceOption T> std::optional<T> ChoiceOfWord(const std::string& word) {
    for (const T value : TChoice<T>::Values())
        if (word == TChoice<T>::Word(value)) return value;
    return std::nullopt;
}

inline std::int64_t IntegerOf(TResolution resolution) { return BitsOf(resolution); }
inline std::int64_t IntegerOf(std::uint32_t value) { return value; }
template <IntegerOption T> T FromInteger(std::int64_t value) {
    if constexpr (std::is_same_v<T, TResolution>) return ResolutionOfBits(static_cast<int>(value));
    else return static_cast<T>(value);
}

// The ways a row's value lives in the settings.
namespace option_place {

// A field of the settings that holds the value as it is.
template <typename T, T TConversionSettings::*Member> constexpr auto InSettings() {
    return std::pair{+[](TConversionSettings& s, const std::optional<T>& v) { s.*Member = v.value_or(TConversionSettings{}.*Member); },
                     +[](const TConversionSettings& s) { return std::optional<T>(s.*Member); }};
}
// A flag of the settings that says the opposite of the option.
template <bool TConversionSettings::*Member> constexpr auto InvertedInSettings() {
    return std::pair{+[](TConversionSettings& s, const std::optional<bool>& v) { s.*Member = !v.value_or(false); },
                     +[](const TConversionSettings& s) { return std::optional<bool>(!(s.*Member)); }};
}
template <typename T, T TPrepareOptions::*Member> constexpr auto InPreparation() {
    return std::pair{+[](TConversionSettings& s, const std::optional<T>& v) {
                         s.Preparation.*Member = v.value_or(TPrepareOptions{}.*Member);
                     },
                     +[](const TConversionSettings& s) { return std::optional<T>(s.Preparation.*Member); }};
}
// A whole number whose 0 means the step is off.
template <std::uint32_t TPrepareOptions::*Member> constexpr auto NonZeroInPreparation() {
    return std::pair{+[](TConversionSettings& s, const std::optional<std::uint32_t>& v) { s.Preparation.*Member = v.value_or(0); },
                     +[](const TConversionSettings& s) {
                         const std::uint32_t value = s.Preparation.*Member;
                         return value != 0 ? std::optional<std::uint32_t>(value) : std::nullopt;
                     }};
}
// A number that is absent while its step is off.
template <std::optional<double> TPrepareOptions::*Member> constexpr auto OptionalInPreparation() {
    return std::pair{+[](TConversionSettings& s, const std::optional<double>& v) { s.Preparation.*Member = v; },
                     +[](const TConversionSettings& s) { return s.Preparation.*Member; }};
}
// A level that is absent while its step is off.
template <std::optional<double> TPrepareOptions::*Member> constexpr auto LevelInPreparation() {
    return std::pair{+[](TConversionSettings& s, const std::optional<TLevelOption>& v) {
                         s.Preparation.*Member = v && v->On ? std::optional<double>(v->Dbfs) : std::nullopt;
                     },
                     +[](const TConversionSettings& s) {
                         const std::optional<double>& level = s.Preparation.*Member;
                         return level ? std::optional<TLevelOption>(TLevelOption{true, *level}) : std::nullopt;
                     }};
}

} // namespace option_place

template <typename T, typename Place>
constexpr TOptionRow<T> MakeOptionRow(TOptionInfo info, std::optional<T> TSoundOptions::*field, Place place) {
    return TOptionRow<T>{info, field, place.first, place.second};
}

// The table, in the order the help lists the options and a set file writes them.
inline const auto& ConversionOptionTable() {
    using namespace option_place;
    using S = TConversionSettings;
    using P = TPrepareOptions;
    constexpr TOptionGroup step = TOptionGroup::PreparationStep;
    static const auto table = std::make_tuple(
        MakeOptionRow<TOutputFormat>({.Key = "format", .Flag = "--format", .StoreKey = "Conversion/Format",
                                      .Help = "Output format", .ShowDefault = true, .Stored = TStoredForm::Index,
                                      .Recorded = TRecordPart::Settings},
                                     &TSoundOptions::Format, InSettings<TOutputFormat, &S::Format>()),
        MakeOptionRow<TResolution>({.Key = "resolution", .Flag = "--resolution", .StoreKey = "Conversion/Resolution",
                                    .Help = "Decoder resolution in bits", .ShowDefault = true, .Low = 8, .High = 9,
                                    .Recorded = TRecordPart::Settings},
                                   &TSoundOptions::Resolution, InSettings<TResolution, &S::Resolution>()),
        MakeOptionRow<TCodingMode>({.Key = "mode", .Flag = "--mode", .StoreKey = "Conversion/Mode",
                                    .Help = "Code search", .ShowDefault = true,
                                    .Stored = TStoredForm::Index, .Recorded = TRecordPart::Settings},
                                   &TSoundOptions::Mode, InSettings<TCodingMode, &S::Mode>()),
        MakeOptionRow<bool>({.Key = "no-listing", .Flag = "--no-listing", .StoreKey = "Conversion/Listing",
                             .Help = "Write no assembler listing", .Stored = TStoredForm::Inverted,
                             .Recorded = TRecordPart::Outputs},
                            &TSoundOptions::NoListing, InvertedInSettings<&S::ListingEnabled>()),
        MakeOptionRow<TListingSyntax>(
            {.Key = "listing-syntax", .Flag = "--listing-syntax", .StoreKey = "Conversion/ListingSyntax",
             .Help = "Assembler the listing is written for: db (the tool's own, CR LF), defb (z80asm), ca65, "
                     "gas (GNU as), sdas (sdasz80), dcb (68000 MRI)",
             .Place = TOptionPlace::Set, .ShowDefault = true, .Recorded = TRecordPart::Settings},
            &TSoundOptions::ListingSyntax, InSettings<TListingSyntax, &S::ListingSyntax>()),
        MakeOptionRow<bool>({.Key = "preview", .Flag = "--preview", .StoreKey = "Conversion/Preview",
                             .Help = "Also write the decoded preview wave (ADPCM)", .Recorded = TRecordPart::Outputs},
                            &TSoundOptions::Preview, InSettings<bool, &S::PreviewEnabled>()),
        MakeOptionRow<bool>({.Key = "c-array", .Flag = "--c-array", .StoreKey = "Conversion/CArray",
                             .Help = "Also write a C header NAME.h of each binary beside its listing",
                             .Recorded = TRecordPart::Outputs},
                            &TSoundOptions::CArray, InSettings<bool, &S::CArrayEnabled>()),
        MakeOptionRow<bool>({.Key = "prepare", .Flag = "--prepare", .StoreKey = "Preparation/Enabled",
                             .Help = "Read through the sound-file library and prepare",
                             .Group = TOptionGroup::PreparationSwitch, .Recorded = TRecordPart::PreparationLine},
                            &TSoundOptions::Prepare, InPreparation<bool, &P::Enabled>()),
        MakeOptionRow<std::uint32_t>({.Key = "rate", .Flag = "--rate", .StoreKey = "Preparation/RateHz",
                                      .Help = "Resample to this rate in Hz (a whole number)", .Group = step,
                                      .Low = kMinPrepareRateHz, .High = kMaxPrepareRateHz,
                                      .Recorded = TRecordPart::PreparationLine},
                                     &TSoundOptions::Rate, NonZeroInPreparation<&P::RateHz>()),
        MakeOptionRow<bool>({.Key = "mono", .Flag = "--mono", .StoreKey = "Preparation/Mono",
                             .Help = "Mix down to mono (mean of the channels)", .Group = step,
                             .Recorded = TRecordPart::PreparationLine},
                            &TSoundOptions::Mono, InPreparation<bool, &P::Mono>()),
        MakeOptionRow<TLevelOption>({.Key = "normalize", .Flag = "--normalize", .StoreKey = "Preparation/NormalizeDbfs",
                                     .Help = "Peak level in dBFS", .Group = step, .DefaultLevel = kDefaultNormalizeDbfs,
                                     .Recorded = TRecordPart::PreparationLine},
                                    &TSoundOptions::Normalize, LevelInPreparation<&P::NormalizeDbfs>()),
        MakeOptionRow<double>({.Key = "gain", .Flag = "--gain", .StoreKey = "Preparation/GainDb",
                               .Help = "Fixed gain in dB", .Group = step, .Recorded = TRecordPart::PreparationLine},
                              &TSoundOptions::Gain, OptionalInPreparation<&P::GainDb>()),
        MakeOptionRow<bool>({.Key = "dc", .Flag = "--dc", .StoreKey = "Preparation/RemoveDc",
                             .Help = "Remove DC (each channel's mean)", .Group = step,
                             .Recorded = TRecordPart::PreparationLine},
                            &TSoundOptions::Dc, InPreparation<bool, &P::RemoveDc>()),
        MakeOptionRow<TLevelOption>({.Key = "trim", .Flag = "--trim", .StoreKey = "Preparation/TrimDbfs",
                                     .Help = "Cut leading and trailing silence below this level in dBFS", .Group = step,
                                     .DefaultLevel = kDefaultTrimDbfs, .Recorded = TRecordPart::PreparationLine},
                                    &TSoundOptions::Trim, LevelInPreparation<&P::TrimDbfs>()),
        MakeOptionRow<bool>({.Key = "dither", .Flag = "--dither", .StoreKey = "Preparation/Dither",
                             .Help = "TPDF dither when reducing to the coder's width", .Group = step,
                             .Recorded = TRecordPart::PreparationLine},
                            &TSoundOptions::Dither, InPreparation<bool, &P::Dither>()));
    return table;
}

// Calls visit(row) for each row, in the table's order; each row is a
// TOptionRow<T> of its own value type.
template <typename F> void ForEachConversionOption(F&& visit) {
    std::apply([&](const auto&... row) { (visit(row), ...); }, ConversionOptionTable());
}

// A row as text, for the help, man pages and completion: everything but
// where its value lives.
struct TOptionDescription {
    TOptionInfo Info;
    TOptionType Type;
    std::vector<std::string> Choices; // of a choice; of a whole number given as a list (resolution: 8, 9)
    std::string Default;              // as the help says it; empty: none said
    std::string Help;                 // as the command line's help shows it
};
std::vector<TOptionDescription> ConversionOptionDescriptions();
// The description of the row with that set-file key (one must exist).
const TOptionDescription& ConversionOptionDescription(const std::string& key);

// The settings the options give, over the settings' defaults; what the options
// do not hold (the destination) is left to the caller. The preparation is on
// when asked for or when any of its steps is given.
TConversionSettings SettingsOfOptions(const TSoundOptions& options);
// Every option the settings give, as a set states them: the preparation's
// steps only while it is on; options of [set] (the listing syntax) not.
TSoundOptions OptionsOfSettings(const TConversionSettings& settings);
// The options' fields of `from` put into `into`; the rest of `into` stays.
void CopyOptionSettings(const TConversionSettings& from, TConversionSettings& into);

// The preparation is on: asked for, or any step is not its "off".
bool PreparationAsked(const TPrepareOptions& prepare);

// The window's stored settings. A value is absent (std::monostate) where the
// store has none, or none of the kind asked for; written, it means "remove".
enum class TStoredKind { Flag, Whole, Number, Text };
using TStoredValue = std::variant<std::monostate, bool, std::int64_t, double, std::string>;
struct TStoredItem {
    std::string Key;
    TStoredValue Value;
};
std::vector<TStoredItem> StoredItemsOf(const TConversionSettings& settings);
// Puts back what the store holds; a value out of range or of another kind
// leaves the setting as it was (a rate out of range turns resampling off,
// an unreadable level that step).
void RestoreStoredItems(TConversionSettings& settings,
                        const std::function<TStoredValue(const std::string& key, TStoredKind kind)>& read);

// The fields of the build record's fingerprint that the table gives, by part.
struct TRecordedSettings {
    std::vector<std::string> Settings;  // one field each, after the source's path
    std::string PreparationLine;        // "1 8000 0 -1 - 0 - 0"
    std::vector<std::string> Later;     // "key=value" of later options not at their default
};
TRecordedSettings RecordedSettingsOf(const TConversionSettings& settings);

// The keys of rows a set gives at that place, in the table's order: "format, resolution, ...".
std::string SetOptionKeys(TOptionPlace place);
