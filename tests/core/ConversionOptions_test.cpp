#include <gtest/gtest.h>

#include <map>

#include "core/ConversionOptions.h"
#include "core/SoundSet.h"

// Every row of the option table is taken through each place it is kept, with a
// value that is not its default: what one place writes the next must read
// back, so that a new row is checked without a test of its own for that.
namespace {

// A value of the row's type that is not what the settings hold by default.
template <typename T> T SampleOf(const TOptionRow<T>& row) {
    if constexpr (std::is_same_v<T, bool>) return !row.Read(TConversionSettings{}).value_or(false);
    else if constexpr (ChoiceOption<T>) {
        for (const T value : TChoice<T>::Values())
            if (row.Read(TConversionSettings{}) != value) return value;
        return T{};
    } else if constexpr (IntegerOption<T>) return FromInteger<T>(row.Info.High);
    else if constexpr (std::is_same_v<T, double>) return 1.5;
    else return TLevelOption{true, -7.25};
}

// The options with every row of that place given its sample.
TSoundOptions AllSamples(TOptionPlace place) {
    TSoundOptions options;
    ForEachConversionOption([&](const auto& row) {
        if (row.Info.Place == place) options.*row.Field = SampleOf(row);
    });
    // The two exclude each other; the table does not know it.
    options.Gain.reset();
    return options;
}

TEST(ConversionOptionsTest, EveryOptionReadsBackFromTheSetFile) {
    ForEachConversionOption([](const auto& row) {
        SCOPED_TRACE(row.Info.Key);
        TSoundSet set;
        set.OutputDir = set.OutputDirPath = "out";
        TSoundOptions options;
        options.*row.Field = SampleOf(row);
        if (row.Info.Place == TOptionPlace::Set) {
            set.Syntax = *options.ListingSyntax; // the one option of [set] so far
        } else {
            set.Defaults = options;
            set.Sounds.push_back({"a.wav", "", "", options, 0, 0, 0});
        }
        const TSetParse parse = ParseSoundSet(FormatSoundSet(set), "set.toml");
        ASSERT_TRUE(parse.Problems.empty()) << parse.Problems[0].Text;
        if (row.Info.Place == TOptionPlace::Set) {
            EXPECT_EQ(parse.Set.Syntax, set.Syntax);
        } else {
            EXPECT_EQ(parse.Set.Defaults, options);
            ASSERT_EQ(parse.Set.Sounds.size(), 1u);
            EXPECT_EQ(parse.Set.Sounds[0].Options, options);
            EXPECT_EQ(SoundSettings(parse.Set, parse.Set.Sounds[0]), SoundSettings(set, set.Sounds[0]));
        }
    });
}

// The settings an option gives hold it: the way back gives the option again,
// and it wins over a default a set gives (merge).
TEST(ConversionOptionsTest, EveryOptionLivesInTheSettings) {
    const TSoundOptions given = AllSamples(TOptionPlace::Sound);
    const TConversionSettings settings = SettingsOfOptions(given);
    EXPECT_NE(settings, TConversionSettings{});
    EXPECT_EQ(OptionsOfSettings(settings), given);

    TConversionSettings copied;
    CopyOptionSettings(settings, copied);
    copied.DestinationFolder = settings.DestinationFolder;
    copied.FollowSourceFolder = settings.FollowSourceFolder;
    EXPECT_EQ(copied, settings);

    ForEachConversionOption([&](const auto& row) {
        SCOPED_TRACE(row.Info.Key);
        TSoundOptions base;
        base.*row.Field = SampleOf(row);
        TSoundOptions own;
        own.*row.Field = row.Read(TConversionSettings{});
        if (!(own.*row.Field)) return; // an option that is off by being absent
        EXPECT_EQ(MergeSoundOptions(base, own).*row.Field, own.*row.Field);
        EXPECT_EQ(MergeSoundOptions(base, TSoundOptions{}).*row.Field, base.*row.Field);
    });
}

// Any step of the preparation, given alone, turns it on; the options of the
// conversion never do; and the steps of a preparation that is off are not
// stated as set (a set would turn it on with them).
TEST(ConversionOptionsTest, AnyStepTurnsThePreparationOn) {
    ForEachConversionOption([](const auto& row) {
        SCOPED_TRACE(row.Info.Key);
        TSoundOptions options;
        options.*row.Field = SampleOf(row);
        const TConversionSettings settings = SettingsOfOptions(options);
        EXPECT_EQ(settings.Preparation.Enabled, row.Info.Preparation());
        EXPECT_EQ(PreparationAsked(settings.Preparation), row.Info.Preparation());

        TConversionSettings off = settings;
        off.Preparation.Enabled = false;
        const TSoundOptions stated = OptionsOfSettings(off);
        if (row.Info.Group == TOptionGroup::PreparationStep) {
            EXPECT_FALSE(stated.*row.Field);
        }
        EXPECT_FALSE(SettingsOfOptions(stated).Preparation.Enabled);
    });
}

TEST(ConversionOptionsTest, TheWindowsStoreKeepsEveryOption) {
    TConversionSettings settings = SettingsOfOptions(AllSamples(TOptionPlace::Sound));
    settings.ListingSyntax = TListingSyntax::Gas;
    std::map<std::string, TStoredValue> store;
    for (const TStoredItem& item : StoredItemsOf(settings))
        if (!std::holds_alternative<std::monostate>(item.Value)) store[item.Key] = item.Value;
    TConversionSettings restored;
    RestoreStoredItems(restored, [&](const std::string& key, TStoredKind) {
        const auto it = store.find(key);
        return it == store.end() ? TStoredValue{} : it->second;
    });
    EXPECT_EQ(restored, settings);

    // The store's own forms, as earlier versions wrote them.
    EXPECT_EQ(store.at("Conversion/Format"), TStoredValue(std::int64_t{0})); // the list index of PCM
    EXPECT_EQ(store.at("Conversion/Resolution"), TStoredValue(std::string("9")));
    EXPECT_EQ(store.at("Conversion/Listing"), TStoredValue(false)); // no-listing given
    EXPECT_EQ(store.at("Conversion/ListingSyntax"), TStoredValue(std::string("gas")));
    EXPECT_EQ(store.at("Preparation/NormalizeDbfs"), TStoredValue(-7.25));
    EXPECT_FALSE(store.contains("Preparation/GainDb")); // absent while off
}

// A value the store cannot have written leaves the setting as it was; a rate
// out of range turns resampling off; a level that cannot be read, its step.
TEST(ConversionOptionsTest, StrangeStoredValuesAreNotTaken) {
    TConversionSettings before;
    before.Format = TOutputFormat::Pcm;
    before.Mode = TCodingMode::Best;
    before.Resolution = TResolution::Bits9;
    before.Preparation.RateHz = 8000;
    before.Preparation.GainDb = 3.0;
    const std::map<std::string, TStoredValue> store = {
        {"Conversion/Format", std::int64_t{7}},        {"Conversion/Mode", std::int64_t{-1}},
        {"Conversion/Resolution", std::string("10")},  {"Conversion/ListingSyntax", std::string("masm")},
        {"Preparation/RateHz", std::int64_t{500}},     {"Preparation/GainDb", std::string("loud")},
        {"Preparation/NormalizeDbfs", -2.0},
    };
    TConversionSettings settings = before;
    RestoreStoredItems(settings, [&](const std::string& key, TStoredKind kind) -> TStoredValue {
        const auto it = store.find(key);
        if (it == store.end()) return {};
        // As the window's store answers: nothing when the value is not of that kind.
        const bool number = std::holds_alternative<double>(it->second);
        if (kind == TStoredKind::Number && !number) return {};
        return it->second;
    });
    EXPECT_EQ(settings.Format, TOutputFormat::Pcm);
    EXPECT_EQ(settings.Mode, TCodingMode::Best);
    EXPECT_EQ(settings.Resolution, TResolution::Bits9);
    EXPECT_EQ(settings.ListingSyntax, TListingSyntax::Db);
    EXPECT_EQ(settings.Preparation.RateHz, 0u);
    EXPECT_EQ(settings.Preparation.NormalizeDbfs, -2.0);
    EXPECT_FALSE(settings.Preparation.GainDb);
}

// The build record of a sound hashes what its first layout hashed, so that
// records written before the table stay valid; a later option changes the
// fingerprint only where it is used.
TEST(ConversionOptionsTest, TheRecordKeepsItsFirstLayout) {
    TConversionSettings settings;
    settings.Format = TOutputFormat::Adpcm;
    settings.Resolution = TResolution::Bits9;
    settings.Mode = TCodingMode::Best;
    settings.ListingSyntax = TListingSyntax::Ca65;
    settings.Preparation.Enabled = true;
    settings.Preparation.RateHz = 11025;
    settings.Preparation.NormalizeDbfs = -1.5;
    settings.Preparation.Dither = true;
    const TRecordedSettings recorded = RecordedSettingsOf(settings);
    EXPECT_EQ(recorded.Settings, (std::vector<std::string>{"1", "9", "2", "2"}));
    EXPECT_EQ(recorded.PreparationLine, "1 11025 0 -1.5 - 0 - 1");
    EXPECT_TRUE(recorded.Later.empty());
    EXPECT_TRUE(RecordedSettingsOf(TConversionSettings{}).Later.empty());
}

TEST(ConversionOptionsTest, DescriptionsAreWhatTheHelpSays) {
    const TOptionDescription& mode = ConversionOptionDescription("mode");
    EXPECT_EQ(mode.Info.Flag, std::string("--mode"));
    EXPECT_EQ(mode.Type, TOptionType::Choice);
    EXPECT_EQ(mode.Choices, (std::vector<std::string>{"fast", "normal", "best"}));
    EXPECT_EQ(mode.Default, "normal");
    EXPECT_EQ(mode.Help, "Code search: fast (1 sample ahead), normal (2 ahead), best (the stream closest to the "
                         "source over the whole file; slow) (default normal)");
    const TOptionDescription& trim = ConversionOptionDescription("trim");
    EXPECT_EQ(trim.Type, TOptionType::Level);
    EXPECT_EQ(trim.Default, "-60");
    EXPECT_TRUE(trim.Info.Preparation());
    EXPECT_EQ(ConversionOptionDescription("resolution").Choices, (std::vector<std::string>{"8", "9"}));
    EXPECT_EQ(SetOptionKeys(TOptionPlace::Set), "listing-syntax");
    // Keys and flags are unique: the set reader and the parser take the first.
    std::map<std::string, int> seen;
    for (const TOptionDescription& description : ConversionOptionDescriptions()) {
        EXPECT_EQ(++seen[description.Info.Key], 1) << description.Info.Key;
        EXPECT_EQ(++seen[description.Info.Flag], 1) << description.Info.Flag;
        EXPECT_EQ(++seen[description.Info.StoreKey], 1) << description.Info.StoreKey;
    }
}

} // namespace
