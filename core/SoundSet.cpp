/*
 * Reads a sound set from TOML text into a TSoundSet and collects the mistakes on the way.
 * LoadSoundSet fetches the file and hands its text to ParseSoundSet, which parses it and lets
 * TSetReader walk the top level, [set], [defaults] and each sound. The typed readers return a
 * value, or note a problem and return nothing, so reading goes on after a mistake and one run
 * reports many. The set is therefore filled even when it has mistakes, and a caller has to look at
 * Problems before using it.
 */
#include "core/SoundSet.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <toml++/toml.h>
#include <vector>

#include "audio/PrepareOptions.h"
#include "base/Paths.h"
#include "core/ConversionOptions.h"
#include "core/Messages.h"

namespace {

// Upper bounds for align and banks; Integer takes both ends of a range as valid.
constexpr std::int64_t kMaxAlign = std::int64_t{1} << 30;
constexpr std::int64_t kMaxBanks = 65536;

int LineOf(const toml::source_region& region) { return static_cast<int>(region.begin.line); }

TSetValue ValueOf(toml::node_type type) {
    switch (type) {
    case toml::node_type::table:
        return TSetValue::Table;
    case toml::node_type::array:
        return TSetValue::Array;
    case toml::node_type::string:
        return TSetValue::String;
    case toml::node_type::integer:
        return TSetValue::Integer;
    case toml::node_type::floating_point:
        return TSetValue::Number;
    case toml::node_type::boolean:
        return TSetValue::Flag;
    // TOML's dates, times and date-times all end here, as messages do not tell them apart.
    default:
        return TSetValue::DateTime;
    }
}

// Reads the keys of one set file, collecting every mistake with its line.
class TSetReader {
public:
    explicit TSetReader(std::vector<TSetProblem>& problems) : Problems(problems) {}

    // Only records the mistake and returns; the caller decides what to leave unset.
    void Problem(int line, const std::string& key, const std::string& text) {
        Problems.push_back({TSetProblemKind::Malformed, line, key, text});
    }
    // Reports the line of the key, not of the value, which may start further down.
    void WrongType(const toml::key& key, const toml::node& node, TSetValue expected) {
        Problem(LineOf(key.source()), std::string(key.str()), SetWrongTypeText(expected, ValueOf(node.type())));
    }

    // An empty string is a valid result here; callers that need some text check for it themselves.
    std::optional<std::string> Text(const toml::key& key, const toml::node& node) {
        if (const auto* value = node.as_string()) return value->get();
        WrongType(key, node, TSetValue::String);
        return std::nullopt;
    }
    std::optional<bool> Flag(const toml::key& key, const toml::node& node) {
        if (const auto* value = node.as_boolean()) return value->get();
        WrongType(key, node, TSetValue::Flag);
        return std::nullopt;
    }
    std::optional<std::int64_t> Integer(const toml::key& key, const toml::node& node, std::int64_t low,
                                        std::int64_t high) {
        // Strict about the type: 4.0 is a floating-point node and is reported as the wrong type,
        // not rounded.
        const auto* value = node.as_integer();
        if (!value) {
            WrongType(key, node, TSetValue::Integer);
            return std::nullopt;
        }
        // For align the range starts at 1, so align = 0 is reported and gives nothing, and the set
        // keeps the value it had.
        if (value->get() < low || value->get() > high) {
            Problem(LineOf(key.source()), std::string(key.str()), SetOutOfRangeText(value->get(), low, high));
            return std::nullopt;
        }
        return value->get();
    }
    std::optional<double> Number(const toml::key& key, const toml::node& node) {
        // A whole number is welcome where a decimal is expected: 3 reads as 3.0.
        if (const auto* value = node.as_integer()) return static_cast<double>(value->get());
        if (const auto* value = node.as_floating_point()) return value->get();
        WrongType(key, node, TSetValue::Number);
        return std::nullopt;
    }
    std::optional<std::string> Choice(const toml::key& key, const toml::node& node,
                                      const std::vector<const char*>& choices) {
        const std::optional<std::string> text = Text(key, node);
        // Text has already noted the wrong type, so nothing is added here. The comparison below is
        // exact, upper and lower case included.
        if (!text) return std::nullopt;
        for (const char* choice : choices)
            if (*text == choice) return text;
        Problem(LineOf(key.source()), std::string(key.str()), SetNotOneOfText(*text, choices));
        return std::nullopt;
    }
    std::optional<TLevelOption> Level(const toml::key& key, const toml::node& node, double defaultDbfs) {
        // true switches the option on at its default level and false switches it off. A number
        // does both at once: -3 gives {true, -3.0}.
        if (const auto* value = node.as_boolean()) return TLevelOption{value->get(), defaultDbfs};
        // Number cannot come back empty here, since the node is known to be an integer or a
        // floating-point value.
        if (node.is_number()) return TLevelOption{true, *Number(key, node)};
        WrongType(key, node, TSetValue::Level);
        return std::nullopt;
    }

    // A value of an option's type, or nothing (the mistake noted).
    template <typename T>
    std::optional<T> Value(const TOptionRow<T>& row, const toml::key& key, const toml::node& node) {
        // The option's type picks the branch at compile time. A type that meets none of the tests
        // falls to the last one, which builds only if a TLevelOption can become a T.
        if constexpr (std::is_same_v<T, bool>) {
            return Flag(key, node);
        } else if constexpr (ChoiceOption<T>) {
            const auto text = Choice(key, node, ChoiceWords<T>());
            return text ? ChoiceOfWord<T>(*text) : std::nullopt;
        } else if constexpr (IntegerOption<T>) {
            const auto value = Integer(key, node, row.Info.Low, row.Info.High);
            return value ? std::optional<T>(FromInteger<T>(*value)) : std::nullopt;
        } else if constexpr (std::is_same_v<T, double>) {
            return Number(key, node);
        } else {
            return Level(key, node, row.Info.DefaultLevel);
        }
    }

    // A convert option of that place; false when the key is none.
    bool Option(const toml::key& key, const toml::node& node, TOptionPlace place, TSoundOptions& options) {
        // Tells whether the key was recognised, not whether its value was good.
        bool known = false;
        ForEachConversionOption([&](const auto& row) {
            // The place must match as well as the key, so an option of [set] written in a sound is
            // not found and ends up as an unknown key. Once a row has matched, the rest are
            // skipped.
            if (known || row.Info.Place != place || key.str() != row.Info.Key) return;
            // Set before the value is read: a known key with a bad value is reported for the value
            // alone and not as unknown too.
            known = true;
            options.*row.Field = Value(row, key, node);
        });
        return known;
    }

    void UnknownKey(const toml::key& key, TSetTable where) {
        Problem(LineOf(key.source()), std::string(key.str()), SetUnknownKeyText(where));
    }

    // Relies on set.Path being filled in already, because output-dir and bank are resolved against
    // it.
    void ReadSet(const toml::table& table, TSoundSet& set) {
        bool haveOutputDir = false;
        // Gathered first and judged after the loop, since bank-size may come later than the keys
        // that depend on it.
        std::vector<std::pair<std::string, int>> bankKeys; // those that need bank-size
        TSoundOptions head;                                // the options a set gives once, for all its sounds
        for (auto&& [key, node] : table) {
            const std::string_view name = key.str();
            if (name == "output-dir") {
                if (const auto text = Text(key, node)) {
                    if (text->empty()) Problem(LineOf(key.source()), "output-dir", kSetEmptyText);
                    set.OutputDir = *text;
                    set.OutputDirPath = SetRelativePath(set.Path, *text);
                    set.OutputDirLine = LineOf(key.source());
                    // Also set for an empty text, which has its own message, so the key is not
                    // reported as missing as well.
                    haveOutputDir = true;
                }
            } else if (name == "bank") {
                if (const auto text = Text(key, node)) {
                    if (text->empty()) Problem(LineOf(key.source()), "bank", kSetEmptyText);
                    set.Bank = *text;
                    // An empty bank leaves BankPath as it was, so it is not turned into the path
                    // of the set's folder.
                    if (!text->empty()) set.BankPath = SetRelativePath(set.Path, *text);
                    set.BankLine = LineOf(key.source());
                }
            } else if (name == "align") {
                if (const auto align = Integer(key, node, 1, kMaxAlign)) set.Align = static_cast<std::uint64_t>(*align);
            } else if (name == "budget") {
                // Zero is allowed here, unlike for align and bank-size. The upper end is the
                // largest integer TOML's signed 64-bit values can hold.
                if (const auto budget = Integer(key, node, 0, INT64_MAX))
                    set.Budget = static_cast<std::uint64_t>(*budget);
                set.BudgetLine = LineOf(key.source());
            } else if (name == "bank-size") {
                if (const auto size = Integer(key, node, 1, INT64_MAX))
                    set.BankSize = static_cast<std::uint64_t>(*size);
                // Noted even when the value was refused. The keys that need bank-size then raise
                // no further problems, because the key itself is there.
                set.BankSizeLine = LineOf(key.source());
            } else if (name == "placement") {
                // Choice returns one of these two words or nothing, so whatever is not "pack" is
                // "order".
                if (const auto word = Choice(key, node, {"order", "pack"}))
                    set.Placement = *word == "pack" ? TBankPlacement::Pack : TBankPlacement::Order;
                bankKeys.emplace_back("placement", LineOf(key.source()));
            } else if (name == "banks") {
                if (const auto count = Integer(key, node, 1, kMaxBanks))
                    set.BankCount = static_cast<std::uint64_t>(*count);
                bankKeys.emplace_back("banks", LineOf(key.source()));
            } else if (name == "bank-files") {
                if (const auto word = Choice(key, node, {"image", "each"})) set.BankFileEach = *word == "each";
                bankKeys.emplace_back("bank-files", LineOf(key.source()));
            } else if (Option(key, node, TOptionPlace::Set, head)) {
                if (name == "listing-syntax") set.SyntaxLine = LineOf(key.source());
            } else {
                UnknownKey(key, TSetTable::Set);
            }
        }
        // There is no key to point at, so the problem takes the line of the table itself.
        if (!haveOutputDir) Problem(LineOf(table.source()), "output-dir", kSetNoOutputDirText);
        // The keys of fixed-size banks mean nothing without their size.
        if (!set.BankSizeLine)
            for (const auto& [bankKey, line] : bankKeys) Problem(line, bankKey, kSetNeedsBankSizeText);
        // Options of [set] are collected in `head` and not in set.Defaults; the listing syntax is
        // what gets carried over, and without it set.Syntax keeps its value.
        if (head.ListingSyntax) set.Syntax = *head.ListingSyntax;
    }

    void ReadSound(const toml::table& table, TSoundSet& set) {
        TSetSound sound;
        sound.Line = LineOf(table.source());
        bool haveSource = false;
        for (auto&& [key, node] : table) {
            const std::string_view name = key.str();
            if (name == "source") {
                if (const auto text = Text(key, node)) {
                    if (text->empty()) Problem(LineOf(key.source()), "source", kSetEmptyText);
                    sound.Source = *text;
                    sound.SourcePath = SetRelativePath(set.Path, *text);
                    sound.SourceLine = LineOf(key.source());
                    haveSource = true;
                }
            } else if (name == "name") {
                if (const auto text = Text(key, node)) {
                    sound.Name = *text;
                    sound.NameLine = LineOf(key.source());
                    // The name is stored even when it is no identifier; only the noted problem
                    // tells the two cases apart.
                    if (!IsSoundName(*text)) Problem(sound.NameLine, "name", SetNotIdentifierText(*text));
                }
            } else if (!Option(key, node, TOptionPlace::Sound, sound.Options)) {
                UnknownKey(key, TSetTable::Sound);
            }
        }
        if (!haveSource) Problem(sound.Line, "source", kSetNoSourceText);
        // Added even with mistakes, so that positions in Sounds match the order of the [[sound]]
        // tables in the file.
        set.Sounds.push_back(std::move(sound));
    }

    void ReadTop(const toml::table& top, TSoundSet& set) {
        bool haveSet = false;
        for (auto&& [key, node] : top) {
            const std::string_view name = key.str();
            if (name == "set") {
                if (const auto* table = node.as_table()) {
                    ReadSet(*table, set);
                    haveSet = true;
                } else {
                    WrongType(key, node, TSetValue::SetTable);
                }
            } else if (name == "defaults") {
                if (const auto* table = node.as_table()) {
                    // The defaults take the same options as a sound, but not source or name, which
                    // are unknown keys here.
                    for (auto&& [optionKey, optionNode] : *table)
                        if (!Option(optionKey, optionNode, TOptionPlace::Sound, set.Defaults))
                            UnknownKey(optionKey, TSetTable::Defaults);
                } else {
                    WrongType(key, node, TSetValue::DefaultsTable);
                }
            } else if (name == "sound") {
                const auto* array = node.as_array();
                if (!array || !array->is_array_of_tables()) {
                    WrongType(key, node, TSetValue::Sounds);
                    continue;
                }
                // as_table cannot be null, since is_array_of_tables has vouched for each element.
                for (const toml::node& element : *array) ReadSound(*element.as_table(), set);
            } else {
                UnknownKey(key, TSetTable::File);
            }
        }
        // Without a [set] there is no line to name, so the problem is put on the first one.
        if (!haveSet) Problem(1, "set", kSetNoSetText);
    }

private:
    // Belongs to the caller and must outlive the reader.
    std::vector<TSetProblem>& Problems;
};

} // namespace

TSetParse ParseSoundSet(std::string_view text, const std::string& setPath) {
    TSetParse parse;
    // Set before anything else: the reader resolves paths against it, and it is there even when
    // parsing fails.
    parse.Set.Path = setPath;
    toml::table top;
    try {
        top = toml::parse(text, setPath);
    } catch (const toml::parse_error& error) {
        // A syntax error leaves no table to walk, so it is the only problem reported and the set
        // holds nothing but its path.
        parse.Problems.push_back(
            {TSetProblemKind::Malformed, LineOf(error.source()), "", std::string(error.description())});
        return parse;
    }
    TSetReader(parse.Problems).ReadTop(top, parse.Set);
    // Tables hand their keys over sorted by name; the user reads top-down.
    std::stable_sort(parse.Problems.begin(), parse.Problems.end(),
                     [](const TSetProblem& a, const TSetProblem& b) { return a.Line < b.Line; });
    return parse;
}

TSetParse LoadSoundSet(const std::string& setPath) {
    // Opened as binary so that the text arrives byte for byte, line endings included.
    std::ifstream in(PathFromUtf8(setPath), std::ios::binary);
    if (!in) {
        TSetParse parse;
        parse.Set.Path = setPath;
        parse.Problems.push_back({TSetProblemKind::Malformed, 0, "", kSetUnreadableText});
        return parse;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseSoundSet(text.str(), setPath);
}
