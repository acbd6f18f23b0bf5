/*
 * Rewrites the text of a sound set so that it holds new values while its comments and key order
 * stay. PatchSetText parses the original, the wanted text and a text of convert's own defaults,
 * and LayoutOf turns these into tables of keys with their positions. The original is cut into
 * segments, one per table, which TPatcher edits line by line before they are joined again. A shape
 * the layout does not cover ends in nullopt, not in a partial text. The result is parsed once more
 * and compared with the wanted set before it is returned.
 */
#include "core/SetTextPatch.h"

#include <algorithm>
#include <set>
#include <toml++/toml.h>

#include "core/ConversionOptions.h"
#include "core/SoundSet.h"

namespace {

// Where a key and its value stand (1-based lines, columns in code points, as
// the TOML reader gives them; the value's end is one past it).
struct TKeyAt {
    std::string Key;
    int Line = 0;
    int ValueLine = 0, ValueColumn = 0, EndLine = 0, EndColumn = 0;
    // Points into the parsed table it was read from, so that toml::table must outlive the layout;
    // PatchSetText keeps its three tables for the whole run.
    const toml::node* Node = nullptr;
};

// HeaderLine is 1-based like the key lines, which makes it also the 0-based index of the line
// right below the header.
struct TTableAt {
    int HeaderLine = 0;
    std::vector<TKeyAt> Keys; // in the file's order
    // The pointer leads into Keys and holds only while Keys is not changed; null means the table
    // lacks the key.
    const TKeyAt* Find(const std::string& key) const {
        for (const TKeyAt& at : Keys)
            if (at.Key == key) return &at;
        return nullptr;
    }
};

// Sounds keeps the order of the file's array, which is what the indexes in origins count.
struct TLayout {
    std::optional<TTableAt> Set, Defaults;
    std::vector<TTableAt> Sounds;
};

std::optional<TTableAt> TableAt(const toml::table& table) {
    TTableAt at;
    at.HeaderLine = static_cast<int>(table.source().begin.line);
    for (auto&& [key, node] : table) {
        // Nothing a set holds; an inline table shares its header's line.
        if (node.is_table() || node.is_array() || static_cast<int>(key.source().begin.line) == at.HeaderLine)
            return std::nullopt;
        at.Keys.push_back({std::string(key.str()), static_cast<int>(key.source().begin.line),
                           static_cast<int>(node.source().begin.line), static_cast<int>(node.source().begin.column),
                           static_cast<int>(node.source().end.line), static_cast<int>(node.source().end.column), &node});
    }
    // The reader iterates a table by key name, not by position. Edited takes Keys.back() for the
    // lowest key in the file, so the order by line is needed.
    std::sort(at.Keys.begin(), at.Keys.end(), [](const TKeyAt& a, const TKeyAt& b) { return a.Line < b.Line; });
    return at;
}

// Accepts just the tables a set is made of: an unknown top-level key, a value of the wrong kind or
// a missing [set] gives nullopt, as the patch would not know where to put it. [defaults] and the
// sounds may be absent.
std::optional<TLayout> LayoutOf(const toml::table& top) {
    TLayout layout;
    for (auto&& [key, node] : top) {
        const std::string_view name = key.str();
        if (name == "set" || name == "defaults") {
            const auto* table = node.as_table();
            if (!table) return std::nullopt;
            std::optional<TTableAt> at = TableAt(*table);
            if (!at) return std::nullopt;
            (name == "set" ? layout.Set : layout.Defaults) = std::move(at);
        } else if (name == "sound") {
            const auto* array = node.as_array();
            if (!array || !array->is_array_of_tables()) return std::nullopt;
            for (const toml::node& element : *array) {
                std::optional<TTableAt> at = TableAt(*element.as_table());
                if (!at) return std::nullopt;
                layout.Sounds.push_back(std::move(*at));
            }
        } else {
            return std::nullopt;
        }
    }
    if (!layout.Set) return std::nullopt;
    return layout;
}

// Breaks at '\n' so that lines[n - 1] is the reader's line n. A '\r' before the break is dropped
// here and PatchSetText adds the line ending again. A final break adds no empty line: "a\r\n\nb\n"
// gives a, an empty line and b.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The byte at which a column (in code points, 1-based) starts.
std::size_t ByteOfColumn(const std::string& line, int column) {
    std::size_t byte = 0;
    // Steps over one code point per round, skipping the UTF-8 continuation bytes (10xxxxxx). In
    // "aé=" column 3 starts at byte 3, since é takes two bytes. A column past the end gives the
    // line's size.
    for (int point = 1; point < column && byte < line.size(); ++point) {
        ++byte;
        while (byte < line.size() && (static_cast<unsigned char>(line[byte]) & 0xC0) == 0x80) ++byte;
    }
    return byte;
}

bool SameValue(const toml::node& a, const toml::node& b) {
    // 3 and 3.0 count as equal, so a number written without a decimal point is left as it stands.
    if (a.is_number() && b.is_number()) return a.value_or(0.0) == b.value_or(0.0);
    if (a.type() != b.type()) return false;
    if (a.is_string()) return a.as_string()->get() == b.as_string()->get();
    if (a.is_boolean()) return a.as_boolean()->get() == b.as_boolean()->get();
    // Dates and other kinds are not compared and count as changed, which makes Edited write the
    // wanted text.
    return false;
}

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }
bool IsComment(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line[first] == '#';
}

// The text of a key's value, as the wanted file writes it.
std::string ValueText(const std::vector<std::string>& lines, const TKeyAt& at) {
    // EndColumn is applied to the line the value starts on, so the value has to stand on a single
    // line.
    const std::string& line = lines[static_cast<std::size_t>(at.ValueLine - 1)];
    const std::size_t begin = ByteOfColumn(line, at.ValueColumn);
    return line.substr(begin, ByteOfColumn(line, at.EndColumn) - begin);
}

struct TPatcher {
    std::vector<std::string> Original, Wanted;
    // Only its keys and nodes are read; its positions refer to a third text, neither Original nor
    // Wanted.
    const TTableAt* ConvertDefaults = nullptr; // what a key left out of [defaults] means
    std::vector<std::string> ConvertDefaultLines;

    // The lines [first, last) of the original, with the keys of `was` made
    // those of `wanted` (no table: every key taken out).
    std::optional<std::vector<std::string>> Edited(int first, int last, const TTableAt& was, const TTableAt& wanted,
                                                   bool leftOutMeansDefault) const {
        // The lines are optional so that a removed key empties its slot without shifting the
        // others; the positions in `was` stay right until the end.
        std::vector<std::optional<std::string>> lines(Original.begin() + first, Original.begin() + last);
        auto at = [&](int line) -> std::optional<std::string>& { return lines[static_cast<std::size_t>(line - 1 - first)]; };
        for (const TKeyAt& key : was.Keys) {
            // A value over several lines, or one that starts below its key, cannot be swapped
            // within one line. The whole patch gives up then, even if this key did not change.
            if (key.ValueLine != key.EndLine || key.Line != key.ValueLine) return std::nullopt;
            const TKeyAt* now = wanted.Find(key.Key);
            if (!now) {
                // The whole line goes, along with a comment that follows the value on it.
                at(key.Line).reset();
            } else if (!SameValue(*key.Node, *now->Node)) {
                std::string& line = *at(key.ValueLine);
                const std::size_t begin = ByteOfColumn(line, key.ValueColumn);
                const std::size_t end = ByteOfColumn(line, key.EndColumn);
                // Only the value's bytes are swapped, so spacing and a trailing comment stay. In
                // "align = 4  # bytes" the value spans columns 9 to 10, bytes 8 to 9; a wanted 16
                // gives "align = 16  # bytes".
                line = line.substr(0, begin) + ValueText(Wanted, *now) + line.substr(end);
            }
        }
        std::vector<std::string> added;
        for (const TKeyAt& key : wanted.Keys) {
            if (was.Find(key.Key)) continue;
            // Holds for [defaults] alone. A sound's key that equals convert's default may still
            // override the set's own default, so it has to be written.
            if (leftOutMeansDefault && ConvertDefaults) {
                const TKeyAt* plain = ConvertDefaults->Find(key.Key);
                if (plain && SameValue(*plain->Node, *key.Node)) continue; // left out, and means the same
            }
            added.push_back(key.Key + " = " + ValueText(Wanted, key));
        }
        // New keys go below the last key and so above the blank lines and comments that end the
        // segment; a table without keys takes them right below its header.
        const int after = was.Keys.empty() ? was.HeaderLine : was.Keys.back().EndLine;
        std::vector<std::string> out;
        for (int line = first + 1; line <= last; ++line) {
            if (const auto& text = at(line)) out.push_back(*text);
            // Tested by line number and not by text, so the new keys are added even when the last
            // key's own line was taken out.
            if (line == after) out.insert(out.end(), added.begin(), added.end());
        }
        return out;
    }

    // A table the original does not have, as the wanted file writes it.
    std::vector<std::string> Fresh(const std::string& header, const TTableAt& wanted, bool leftOutMeansDefault) const {
        std::vector<std::string> out{header};
        for (const TKeyAt& key : wanted.Keys) {
            if (leftOutMeansDefault && ConvertDefaults) {
                const TKeyAt* plain = ConvertDefaults->Find(key.Key);
                if (plain && SameValue(*plain->Node, *key.Node)) continue;
            }
            out.push_back(key.Key + " = " + ValueText(Wanted, key));
        }
        // A [defaults] without keys is dropped whole, while a bare [[sound]] header still stands
        // for a sound and is kept.
        return out.size() > 1 || header != "[defaults]" ? out : std::vector<std::string>{};
    }
};

// Both texts give the same set: its head, and each sound converted from the
// same source, under the same name, with the same settings.
bool SameSet(const TSoundSet& a, const TSoundSet& b) {
    if (a.OutputDir != b.OutputDir || a.Bank != b.Bank || a.Align != b.Align || a.Budget != b.Budget ||
        a.Syntax != b.Syntax || a.Sounds.size() != b.Sounds.size())
        return false;
    // The merged settings are compared, not the keys: an option stated in a sound equals the same
    // one inherited from [defaults].
    for (std::size_t i = 0; i < a.Sounds.size(); ++i) {
        if (a.Sounds[i].Source != b.Sounds[i].Source || a.Sounds[i].Name != b.Sounds[i].Name ||
            !(SoundSettings(a, a.Sounds[i]) == SoundSettings(b, b.Sounds[i])))
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> PatchSetText(std::string_view original, std::string_view wanted, const std::string& setPath,
                                        const std::vector<int>& origins) {
    toml::table originalTop, wantedTop, plainTop;
    TSoundSet plain; // convert's own defaults, as a set would state them
    plain.OutputDir = "out";
    // A sound without options in a set without defaults yields the settings' own defaults. Turned
    // back into options and formatted, they can be compared key by key with [defaults].
    plain.Defaults = OptionsOfSettings(SoundSettings(plain, TSetSound{}));
    const std::string plainText = FormatSoundSet(plain);
    try {
        originalTop = toml::parse(original, setPath);
        wantedTop = toml::parse(wanted, setPath);
        plainTop = toml::parse(plainText, setPath);
    } catch (const toml::parse_error&) {
        return std::nullopt;
    }
    const std::optional<TLayout> was = LayoutOf(originalTop);
    const std::optional<TLayout> now = LayoutOf(wantedTop);
    const std::optional<TLayout> convert = LayoutOf(plainTop);
    // The code below relies on this check: it dereferences now->Defaults and indexes origins by
    // the wanted sound.
    if (!was || !now || !now->Defaults || origins.size() != now->Sounds.size()) return std::nullopt;
    std::set<int> used;
    // A negative origin marks a new sound and may repeat; an index past the original's sounds, or
    // one used twice, is refused. With two original sounds {1, -1, 0} passes and {0, 0} does not.
    for (const int origin : origins)
        if (origin >= static_cast<int>(was->Sounds.size()) || (origin >= 0 && !used.insert(origin).second))
            return std::nullopt;

    TPatcher patcher;
    patcher.Original = SplitLines(original);
    patcher.Wanted = SplitLines(wanted);
    if (convert && convert->Defaults) patcher.ConvertDefaults = &*convert->Defaults;

    // The original's tables in file order; each begins at its header, or at
    // the comment lines right above it.
    struct TSegment {
        enum { Set, Defaults, Sound } Kind;
        int Index = 0; // of the sound
        const TTableAt* Table;
        int First = 0, Last = 0; // 0-based lines [First, Last)
    };
    std::vector<TSegment> segments;
    segments.push_back({TSegment::Set, 0, &*was->Set});
    if (was->Defaults) segments.push_back({TSegment::Defaults, 0, &*was->Defaults});
    for (std::size_t i = 0; i < was->Sounds.size(); ++i)
        segments.push_back({TSegment::Sound, static_cast<int>(i), &was->Sounds[i]});
    // They were pushed by kind, but a file may place [defaults] or a sound above [set]; the line
    // ranges below need the file's order.
    std::sort(segments.begin(), segments.end(),
              [](const TSegment& a, const TSegment& b) { return a.Table->HeaderLine < b.Table->HeaderLine; });
    int floor = 0;
    for (TSegment& segment : segments) {
        segment.First = segment.Table->HeaderLine - 1;
        while (segment.First > floor && IsComment(patcher.Original[static_cast<std::size_t>(segment.First - 1)]))
            --segment.First;
        floor = segment.Table->HeaderLine;
    }
    // A segment runs up to the comments of the next one, the last to the end of the file, so no
    // line is lost or held twice.
    for (std::size_t i = 0; i < segments.size(); ++i)
        segments[i].Last = i + 1 < segments.size() ? segments[i + 1].First : static_cast<int>(patcher.Original.size());

    // What stands above the first table's own comments, such as a heading set off by a blank line,
    // is copied unchanged.
    std::vector<std::string> out(patcher.Original.begin(), patcher.Original.begin() + segments.front().First);
    const auto append = [&out](const std::vector<std::string>& lines) { out.insert(out.end(), lines.begin(), lines.end()); };
    const auto separate = [&out] {
        if (!out.empty() && !IsBlank(out.back())) out.emplace_back();
    };
    // A sound's lines without the blank ones after it; the sounds are kept
    // apart as the original keeps them.
    const auto trimmed = [](std::vector<std::string> lines) {
        while (!lines.empty() && IsBlank(lines.back())) lines.pop_back();
        return lines;
    };
    // All sounds are written at the place of the first one, in the order of wanted. A sound of the
    // original that no origin names is left out simply by not being written.
    bool soundsWritten = false;
    const auto writeSounds = [&]() -> bool {
        soundsWritten = true;
        for (std::size_t i = 0; i < now->Sounds.size(); ++i) {
            separate();
            if (origins[i] < 0) {
                append(patcher.Fresh("[[sound]]", now->Sounds[i], false));
                continue;
            }
            // This finds a segment in any case: the origins were checked against the original's
            // sounds, and each of those has one.
            const auto at = std::find_if(segments.begin(), segments.end(), [&](const TSegment& s) {
                return s.Kind == TSegment::Sound && s.Index == origins[i];
            });
            const auto lines = patcher.Edited(at->First, at->Last, *at->Table, now->Sounds[i], false);
            if (!lines) return false;
            append(trimmed(*lines));
        }
        return true;
    };
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const TSegment& segment = segments[i];
        if (segment.Kind == TSegment::Sound) {
            if (!soundsWritten && !writeSounds()) return std::nullopt;
            // What followed the last sound (blank lines before another table) stays.
            if (i + 1 < segments.size() && segments[i + 1].Kind != TSegment::Sound) separate();
            continue;
        }
        const TTableAt& wantedTable = segment.Kind == TSegment::Set ? *now->Set : *now->Defaults;
        const auto lines = patcher.Edited(segment.First, segment.Last, *segment.Table, wantedTable,
                                          segment.Kind == TSegment::Defaults);
        if (!lines) return std::nullopt;
        append(*lines);
        // The new [defaults] goes right below [set], and only if Fresh finds a value that differs
        // from convert's own.
        if (segment.Kind == TSegment::Set && !was->Defaults) {
            const std::vector<std::string> defaults = patcher.Fresh("[defaults]", *now->Defaults, true);
            if (!defaults.empty()) {
                separate();
                append(defaults);
                if (i + 1 < segments.size()) out.emplace_back();
            }
        }
    }
    // Reached with no sounds written when the original had none; those of wanted then go to the
    // end.
    if (!soundsWritten && !writeSounds()) return std::nullopt;

    // One CRLF anywhere makes every line end in CRLF, so mixed endings come out uniform. The last
    // line gets a break even if it had none.
    const std::string eol = original.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    std::string text;
    for (const std::string& line : out) text += line + eol;

    // Whatever the patch did, it must read back as the set the window holds.
    const TSetParse patched = ParseSoundSet(text, setPath);
    const TSetParse target = ParseSoundSet(wanted, setPath);
    // A problem in either text, or a difference SameSet finds, discards the patch.
    if (!patched.Problems.empty() || !target.Problems.empty() || !SameSet(patched.Set, target.Set)) return std::nullopt;
    return text;
}
