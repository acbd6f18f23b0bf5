#include "core/SoundSet.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>
#include <toml++/toml.h>

#include "audio/PrepareOptions.h"
#include "base/Paths.h"

namespace {

constexpr std::int64_t kMaxAlign = std::int64_t{1} << 30;

int LineOf(const toml::source_region& region) { return static_cast<int>(region.begin.line); }

std::string TypeName(toml::node_type type) {
    switch (type) {
    case toml::node_type::table:
        return "a table";
    case toml::node_type::array:
        return "an array";
    case toml::node_type::string:
        return "a string";
    case toml::node_type::integer:
        return "an integer";
    case toml::node_type::floating_point:
        return "a number";
    case toml::node_type::boolean:
        return "true or false";
    default:
        return "a date or time";
    }
}

// Reads the keys of one set file, collecting every mistake with its line.
class TSetReader {
public:
    explicit TSetReader(std::vector<TSetProblem>& problems) : Problems(problems) {}

    void Problem(int line, const std::string& key, const std::string& text) {
        Problems.push_back({TSetProblemKind::Malformed, line, key, text});
    }
    void WrongType(const toml::key& key, const toml::node& node, const std::string& expected) {
        Problem(LineOf(key.source()), std::string(key.str()),
                "expected " + expected + ", found " + TypeName(node.type()));
    }

    std::optional<std::string> Text(const toml::key& key, const toml::node& node) {
        if (const auto* value = node.as_string()) return value->get();
        WrongType(key, node, "a string");
        return std::nullopt;
    }
    std::optional<bool> Flag(const toml::key& key, const toml::node& node) {
        if (const auto* value = node.as_boolean()) return value->get();
        WrongType(key, node, "true or false");
        return std::nullopt;
    }
    std::optional<std::int64_t> Integer(const toml::key& key, const toml::node& node, std::int64_t low,
                                        std::int64_t high) {
        const auto* value = node.as_integer();
        if (!value) {
            WrongType(key, node, "an integer");
            return std::nullopt;
        }
        if (value->get() < low || value->get() > high) {
            Problem(LineOf(key.source()), std::string(key.str()),
                    std::to_string(value->get()) + " is out of range (" + std::to_string(low) + " to " +
                        std::to_string(high) + ")");
            return std::nullopt;
        }
        return value->get();
    }
    std::optional<double> Number(const toml::key& key, const toml::node& node) {
        if (const auto* value = node.as_integer()) return static_cast<double>(value->get());
        if (const auto* value = node.as_floating_point()) return value->get();
        WrongType(key, node, "a number");
        return std::nullopt;
    }
    std::optional<std::string> Choice(const toml::key& key, const toml::node& node,
                                      const std::vector<const char*>& choices) {
        const std::optional<std::string> text = Text(key, node);
        if (!text) return std::nullopt;
        std::string list;
        for (const char* choice : choices) {
            if (*text == choice) return text;
            list += list.empty() ? "" : ", ";
            list += choice;
        }
        Problem(LineOf(key.source()), std::string(key.str()), "\"" + *text + "\" is not one of " + list);
        return std::nullopt;
    }
    std::optional<TLevelOption> Level(const toml::key& key, const toml::node& node, double defaultDbfs) {
        if (const auto* value = node.as_boolean()) return TLevelOption{value->get(), defaultDbfs};
        if (node.is_number()) return TLevelOption{true, *Number(key, node)};
        WrongType(key, node, "true, false or a level in dBFS");
        return std::nullopt;
    }

    // A convert option; false when the key is none.
    bool Option(const toml::key& key, const toml::node& node, TSoundOptions& options) {
        const std::string_view name = key.str();
        if (name == "format") {
            if (const auto text = Choice(key, node, {"adpcm", "pcm"}))
                options.Format = FormatOfWord(*text);
        } else if (name == "resolution") {
            if (const auto bits = Integer(key, node, 8, 9)) options.Resolution = ResolutionOfBits(static_cast<int>(*bits));
        } else if (name == "mode") {
            if (const auto text = Choice(key, node, {"fast", "normal", "best"}))
                options.Mode = ModeOfWord(*text);
        } else if (name == "no-listing") {
            options.NoListing = Flag(key, node);
        } else if (name == "preview") {
            options.Preview = Flag(key, node);
        } else if (name == "c-array") {
            options.CArray = Flag(key, node);
        } else if (name == "prepare") {
            options.Prepare = Flag(key, node);
        } else if (name == "rate") {
            if (const auto rate = Integer(key, node, kMinPrepareRateHz, kMaxPrepareRateHz))
                options.Rate = static_cast<std::uint32_t>(*rate);
        } else if (name == "mono") {
            options.Mono = Flag(key, node);
        } else if (name == "normalize") {
            options.Normalize = Level(key, node, kDefaultNormalizeDbfs);
        } else if (name == "gain") {
            options.Gain = Number(key, node);
        } else if (name == "dc") {
            options.Dc = Flag(key, node);
        } else if (name == "trim") {
            options.Trim = Level(key, node, kDefaultTrimDbfs);
        } else if (name == "dither") {
            options.Dither = Flag(key, node);
        } else {
            return false;
        }
        return true;
    }

    void UnknownKey(const toml::key& key, const std::string& where, const std::string& known) {
        Problem(LineOf(key.source()), std::string(key.str()), "unknown key in " + where + " (known: " + known + ")");
    }

    void ReadSet(const toml::table& table, TSoundSet& set) {
        bool haveOutputDir = false;
        for (auto&& [key, node] : table) {
            const std::string_view name = key.str();
            if (name == "output-dir") {
                if (const auto text = Text(key, node)) {
                    if (text->empty()) Problem(LineOf(key.source()), "output-dir", "must not be empty");
                    set.OutputDir = *text;
                    set.OutputDirPath = SetRelativePath(set.Path, *text);
                    set.OutputDirLine = LineOf(key.source());
                    haveOutputDir = true;
                }
            } else if (name == "bank") {
                if (const auto text = Text(key, node)) {
                    if (text->empty()) Problem(LineOf(key.source()), "bank", "must not be empty");
                    set.Bank = *text;
                    if (!text->empty()) set.BankPath = SetRelativePath(set.Path, *text);
                    set.BankLine = LineOf(key.source());
                }
            } else if (name == "align") {
                if (const auto align = Integer(key, node, 1, kMaxAlign)) set.Align = static_cast<std::uint64_t>(*align);
            } else if (name == "budget") {
                if (const auto budget = Integer(key, node, 0, INT64_MAX))
                    set.Budget = static_cast<std::uint64_t>(*budget);
                set.BudgetLine = LineOf(key.source());
            } else if (name == "listing-syntax") {
                std::vector<const char*> syntaxes;
                for (const TListingSyntax syntax : kListingSyntaxes) syntaxes.push_back(ListingSyntaxName(syntax));
                if (const auto text = Choice(key, node, syntaxes))
                    set.Syntax = *ListingSyntaxFromName(*text);
                set.SyntaxLine = LineOf(key.source());
            } else {
                UnknownKey(key, "[set]", "output-dir, bank, align, budget, listing-syntax");
            }
        }
        if (!haveOutputDir)
            Problem(LineOf(table.source()), "output-dir", "missing in [set] (the folder for the outputs)");
    }

    void ReadSound(const toml::table& table, TSoundSet& set) {
        TSetSound sound;
        sound.Line = LineOf(table.source());
        bool haveSource = false;
        for (auto&& [key, node] : table) {
            const std::string_view name = key.str();
            if (name == "source") {
                if (const auto text = Text(key, node)) {
                    if (text->empty()) Problem(LineOf(key.source()), "source", "must not be empty");
                    sound.Source = *text;
                    sound.SourcePath = SetRelativePath(set.Path, *text);
                    sound.SourceLine = LineOf(key.source());
                    haveSource = true;
                }
            } else if (name == "name") {
                if (const auto text = Text(key, node)) {
                    sound.Name = *text;
                    sound.NameLine = LineOf(key.source());
                    if (!IsSoundName(*text))
                        Problem(sound.NameLine, "name",
                                "\"" + *text +
                                    "\" is not a C identifier (letters, digits and '_', not first a digit or '_', "
                                    "no keyword)");
                }
            } else if (!Option(key, node, sound.Options)) {
                UnknownKey(key, "[[sound]]", "source, name and the options of [defaults]");
            }
        }
        if (!haveSource) Problem(sound.Line, "source", "missing in [[sound]] (the sound file to convert)");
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
                    WrongType(key, node, "a table [set]");
                }
            } else if (name == "defaults") {
                if (const auto* table = node.as_table()) {
                    for (auto&& [optionKey, optionNode] : *table)
                        if (!Option(optionKey, optionNode, set.Defaults))
                            UnknownKey(optionKey, "[defaults]",
                                       "format, resolution, mode, no-listing, preview, c-array, prepare, rate, mono, "
                                       "normalize, gain, dc, trim, dither");
                } else {
                    WrongType(key, node, "a table [defaults]");
                }
            } else if (name == "sound") {
                const auto* array = node.as_array();
                if (!array || !array->is_array_of_tables()) {
                    WrongType(key, node, "tables [[sound]]");
                    continue;
                }
                for (const toml::node& element : *array) ReadSound(*element.as_table(), set);
            } else {
                UnknownKey(key, "the file", "[set], [defaults], [[sound]]");
            }
        }
        if (!haveSet) Problem(1, "set", "missing: the file needs a [set] table with output-dir");
    }

private:
    std::vector<TSetProblem>& Problems;
};

} // namespace

TSetParse ParseSoundSet(std::string_view text, const std::string& setPath) {
    TSetParse parse;
    parse.Set.Path = setPath;
    toml::table top;
    try {
        top = toml::parse(text, setPath);
    } catch (const toml::parse_error& error) {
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
    std::ifstream in(PathFromUtf8(setPath), std::ios::binary);
    if (!in) {
        TSetParse parse;
        parse.Set.Path = setPath;
        parse.Problems.push_back({TSetProblemKind::Malformed, 0, "", "cannot be read"});
        return parse;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseSoundSet(text.str(), setPath);
}
