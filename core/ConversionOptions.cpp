/*
 * Turns the rows of the option table into help descriptions, settings, set options, stored items
 * and fingerprint fields. Walks over the table hand each row to a generic lambda, and the helper
 * templates choose the treatment from the row's value type at compile time. Values move in and out
 * of the settings through the row's Apply and Read, where an empty optional means "default" to the
 * one and "off" to the other. PutStored, StoredKindOf and TakeStored have to agree on the form of
 * each type, or a saved value is not restored.
 */
#include "core/ConversionOptions.h"

#include <cstdio>
#include <stdexcept>

namespace {

// 17 significant digits tell any two doubles apart, so a changed level also changes the
// fingerprint; 0.1 becomes "0.10000000000000001". The longest such text has 24 characters, which
// fits the buffer. The help passes "%g" for a short form.
std::string Number(double value, const char* format = "%.17g") {
    char text[40];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A value as the help and man pages say it.
template <typename T> std::string ValueText(const T& value) {
    // The last branch is left for TLevelOption, whose "off" is said as "false".
    if constexpr (ChoiceOption<T>) return TChoice<T>::Word(value);
    else if constexpr (IntegerOption<T>) return std::to_string(IntegerOf(value));
    else if constexpr (std::is_same_v<T, bool>) return value ? "true" : "false";
    else if constexpr (std::is_same_v<T, double>) return Number(value, "%g");
    else return value.On ? Number(value.Dbfs, "%g") : "false";
}

// A value as the build record hashes it (as its first layout did).
template <typename T> std::string RecordText(const std::optional<T>& value) {
    // These spellings go into the fingerprint, so changing one makes recorded sounds count as out
    // of date. An absent flag or whole number is "0", an absent choice, number or level is "-".
    // Choices are hashed by enum value, so reordering the enumerators has the same effect.
    if constexpr (std::is_same_v<T, bool>) return std::to_string(value.value_or(false));
    else if constexpr (ChoiceOption<T>) return value ? std::to_string(static_cast<int>(*value)) : "-";
    else if constexpr (IntegerOption<T>) return value ? std::to_string(IntegerOf(*value)) : "0";
    else if constexpr (std::is_same_v<T, double>) return value ? Number(*value) : "-";
    else return value && value->On ? Number(value->Dbfs) : "-";
}

template <typename T> TOptionDescription DescriptionOf(const TOptionRow<T>& row) {
    TOptionDescription description{row.Info, OptionTypeOf<T>(), {}, {}, row.Info.Help};
    if constexpr (ChoiceOption<T>) {
        for (const char* word : ChoiceWords<T>()) description.Choices.emplace_back(word);
        // Only a choice whose TChoice has a Help function gets its words explained one by one; the
        // others list them in Choices alone.
        if constexpr (requires(T value) { TChoice<T>::Help(value); }) {
            description.Help += ":";
            const std::vector<T> values = TChoice<T>::Values();
            for (std::size_t i = 0; i < values.size(); ++i)
                description.Help += std::string(i ? ", " : " ") + TChoice<T>::Word(values[i]) + " (" +
                                    TChoice<T>::Help(values[i]) + ")";
        }
    } else if constexpr (std::is_same_v<T, TResolution>) {
        // Only the resolution's range is short enough to list: 8 to 9 gives "8" and "9". The rate,
        // also a whole number, gets no choices.
        for (std::int64_t value = row.Info.Low; value <= row.Info.High; ++value)
            description.Choices.push_back(std::to_string(value));
    }
    // Set ShowDefault only where the default settings hold a value; a step that is off reads as
    // nothing and the help would end in an empty default.
    if (row.Info.ShowDefault) {
        if (const std::optional<T> value = row.Read(TConversionSettings{})) description.Default = ValueText(*value);
        description.Help += " (default " + description.Default + ")";
    }
    // This is the level a bare option stands for, not the state the settings start in. ShowDefault
    // stays off in level rows, or the help would state two defaults.
    if constexpr (std::is_same_v<T, TLevelOption>) {
        description.Default = Number(row.Info.DefaultLevel, "%g");
        description.Help += " (default " + description.Default + "); a value only as " + std::string(row.Info.Flag) +
                            "=DB or a number that follows";
    }
    return description;
}

// An item is added even when there is no value. Its empty state tells the store to remove the key,
// so a step switched off does not come back with its old level.
template <typename T> void PutStored(const TOptionRow<T>& row, const TConversionSettings& settings,
                                     std::vector<TStoredItem>& items) {
    const std::optional<T> value = row.Read(settings);
    TStoredValue stored;
    if constexpr (std::is_same_v<T, bool>) {
        // For "no-listing", a value of true is stored as "Listing" false.
        stored = row.Info.Stored == TStoredForm::Inverted ? !value.value_or(false) : value.value_or(false);
    } else if constexpr (ChoiceOption<T>) {
        if (value) {
            if (row.Info.Stored == TStoredForm::Index) stored = std::int64_t{static_cast<int>(*value)};
            else stored = std::string(TChoice<T>::Word(*value));
        }
    } else if constexpr (std::is_same_v<T, TResolution>) {
        if (value) stored = std::to_string(IntegerOf(*value));
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        // A rate that is off is stored as 0 rather than removed; TakeStored turns that back into
        // "off".
        stored = static_cast<std::int64_t>(value.value_or(0));
    } else if constexpr (std::is_same_v<T, double>) {
        if (value) stored = *value;
    } else {
        if (value && value->On) stored = value->Dbfs;
    }
    items.push_back({row.Info.StoreKey, std::move(stored)});
}

// The store is asked for this kind, so it must name the variant member that PutStored fills for
// the same row.
template <typename T> TStoredKind StoredKindOf(const TOptionRow<T>& row) {
    if constexpr (std::is_same_v<T, bool>) return TStoredKind::Flag;
    else if constexpr (ChoiceOption<T>) return row.Info.Stored == TStoredForm::Index ? TStoredKind::Whole : TStoredKind::Text;
    else if constexpr (std::is_same_v<T, TResolution>) return TStoredKind::Text;
    else if constexpr (std::is_same_v<T, std::uint32_t>) return TStoredKind::Whole;
    else return TStoredKind::Number;
}

template <typename T> void TakeStored(const TOptionRow<T>& row, const TStoredValue& stored, TConversionSettings& settings) {
    if constexpr (std::is_same_v<T, bool>) {
        if (const bool* flag = std::get_if<bool>(&stored))
            row.Apply(settings, row.Info.Stored == TStoredForm::Inverted ? !*flag : *flag);
    } else if constexpr (ChoiceOption<T>) {
        // Both forms are accepted, whichever the row writes. The number is matched against the
        // known values instead of being cast, so an unknown index leaves the setting alone.
        if (const auto* index = std::get_if<std::int64_t>(&stored)) {
            for (const T value : TChoice<T>::Values())
                if (static_cast<int>(value) == *index) row.Apply(settings, value);
        } else if (const auto* word = std::get_if<std::string>(&stored)) {
            // Apply is called only for a word that was found, since an empty optional would reset
            // the setting to its default.
            if (const std::optional<T> value = ChoiceOfWord<T>(*word)) row.Apply(settings, value);
        }
    } else if constexpr (std::is_same_v<T, TResolution>) {
        if (const auto* text = std::get_if<std::string>(&stored))
            for (std::int64_t value = row.Info.Low; value <= row.Info.High; ++value)
                if (*text == std::to_string(value)) row.Apply(settings, FromInteger<T>(value));
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        // A missing rate keeps the setting, but one outside Low to High is applied as nothing and
        // turns resampling off.
        if (const auto* value = std::get_if<std::int64_t>(&stored)) {
            const bool inRange = *value >= row.Info.Low && *value <= row.Info.High;
            row.Apply(settings, inRange ? std::optional<T>(static_cast<T>(*value)) : std::nullopt);
        }
    } else {
        // Absence is how PutStored writes a step that is off, so here a missing value switches the
        // step off instead of keeping the old one.
        const double* level = std::get_if<double>(&stored);
        if constexpr (std::is_same_v<T, double>)
            row.Apply(settings, level ? std::optional<double>(*level) : std::nullopt);
        else
            row.Apply(settings, level ? std::optional<TLevelOption>(TLevelOption{true, *level}) : std::nullopt);
    }
}

} // namespace

std::vector<TOptionDescription> ConversionOptionDescriptions() {
    std::vector<TOptionDescription> descriptions;
    ForEachConversionOption([&](const auto& row) { descriptions.push_back(DescriptionOf(row)); });
    return descriptions;
}

const TOptionDescription& ConversionOptionDescription(const std::string& key) {
    // Built once, on the first call, and not changed afterwards, so the returned references stay
    // valid.
    static const std::vector<TOptionDescription> descriptions = ConversionOptionDescriptions();
    for (const TOptionDescription& description : descriptions)
        if (key == description.Info.Key) return description;
    throw std::logic_error("no conversion option " + key);
}

// The switch is cleared in a copy so that the comparison sees the steps alone. This relies on a
// default TPrepareOptions having Enabled false.
bool PreparationAsked(const TPrepareOptions& prepare) {
    TPrepareOptions steps = prepare;
    steps.Enabled = false;
    return prepare.Enabled || steps != TPrepareOptions{};
}

TConversionSettings SettingsOfOptions(const TSoundOptions& options) {
    TConversionSettings settings;
    ForEachConversionOption([&](const auto& row) { row.Apply(settings, options.*row.Field); });
    // Has to follow the loop, which fills in the steps. A rate of 8000 with prepare given as false
    // still ends with the preparation on.
    settings.Preparation.Enabled = PreparationAsked(settings.Preparation);
    return settings;
}

TSoundOptions OptionsOfSettings(const TConversionSettings& settings) {
    TSoundOptions options;
    ForEachConversionOption([&](const auto& row) {
        // The return leaves only the lambda, so the walk goes on with the next row.
        if (row.Info.Place != TOptionPlace::Sound) return;
        // A set turns preparation on with any of its steps, so the steps of a
        // preparation that is off are left out, not stored as set.
        if (row.Info.Group == TOptionGroup::PreparationStep && !settings.Preparation.Enabled) return;
        options.*row.Field = row.Read(settings);
    });
    return options;
}

// A step that is off in `from` reads as nothing, and applying nothing clears it in `into` too.
void CopyOptionSettings(const TConversionSettings& from, TConversionSettings& into) {
    ForEachConversionOption([&](const auto& row) { row.Apply(into, row.Read(from)); });
}

std::vector<TStoredItem> StoredItemsOf(const TConversionSettings& settings) {
    std::vector<TStoredItem> items;
    ForEachConversionOption([&](const auto& row) { PutStored(row, settings, items); });
    return items;
}

void RestoreStoredItems(TConversionSettings& settings,
                        const std::function<TStoredValue(const std::string& key, TStoredKind kind)>& read) {
    ForEachConversionOption([&](const auto& row) { TakeStored(row, read(row.Info.StoreKey, StoredKindOf(row)), settings); });
    TPrepareOptions& prepare = settings.Preparation;
    // Needs both rows restored first. With a stored normalize level of -1 and a gain of 3, the
    // level stays and the gain is dropped.
    if (prepare.NormalizeDbfs) prepare.GainDb.reset(); // the two exclude each other
}

TRecordedSettings RecordedSettingsOf(const TConversionSettings& settings) {
    TRecordedSettings recorded;
    const TConversionSettings defaults;
    ForEachConversionOption([&](const auto& row) {
        const auto value = row.Read(settings);
        switch (row.Info.Recorded) {
        case TRecordPart::Settings:
            recorded.Settings.push_back(RecordText(value));
            break;
        case TRecordPart::Outputs:
            break;
        case TRecordPart::PreparationLine:
            // Table order gives each value its place: "1 8000 0 -1 - 0 - 0" is prepare on, rate
            // 8000, no mono, normalize to -1, no gain, no DC removal, no trim, no dither. A row
            // added or moved among these shifts the line.
            recorded.PreparationLine += (recorded.PreparationLine.empty() ? "" : " ") + RecordText(value);
            break;
        case TRecordPart::Later:
            if (value != row.Read(defaults)) recorded.Later.push_back(std::string(row.Info.Key) + "=" + RecordText(value));
            break;
        }
    });
    return recorded;
}

// For TOptionPlace::Set this gives "listing-syntax" alone.
std::string SetOptionKeys(TOptionPlace place) {
    std::string keys;
    ForEachConversionOption([&](const auto& row) {
        if (row.Info.Place != place) return;
        keys += (keys.empty() ? "" : ", ") + std::string(row.Info.Key);
    });
    return keys;
}
