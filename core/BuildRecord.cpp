/*
 * Keeps a text record of each sound's inputs and outputs, so that a sound with nothing changed can
 * be recognised. SoundFingerprint hashes the version, names, settings and source bytes, and
 * RecordOutputs hashes the output files; WriteBuildRecord stores the results and ReadBuildRecord
 * brings them back. IsUpToDate compares a stored entry with a fresh fingerprint and, if that
 * matches, with fresh hashes of the outputs. An empty fingerprint means the source could not be
 * read, and it never counts as up to date.
 */
#include "core/BuildRecord.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/OutputFile.h"
#include "base/Paths.h"
#include "core/ConversionOptions.h"

namespace {

// Must match a record's first line exactly; after a change here, existing records read as empty.
constexpr const char* kRecordHead = "zovirava build record 1";

// 64-bit FNV-1a: changes are found, not attacks fended off.
class THash {
public:
    // The state carries over between calls, so a file hashed block by block gives the same value
    // as in one piece.
    void Add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) State = (State ^ bytes[i]) * 0x100000001b3ull;
    }
    void Add(const std::string& text) {
        Add(text.data(), text.size());
        // The line break marks where a field ends; without it "ab", "c" and "a", "bc" would hash
        // alike.
        Add("\n", 1);
    }
    std::uint64_t Value() const { return State; }

private:
    std::uint64_t State = 0xcbf29ce484222325ull;
};

// Hashes a file's bytes; false when it cannot be read to its end.
bool HashFile(const std::string& path, THash& hash, std::uint64_t& size) {
    std::FILE* file = OpenFileUtf8(path, "rb");
    if (!file) return false;
    std::vector<unsigned char> block(1 << 16);
    size = 0;
    for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), file)) > 0;) {
        hash.Add(block.data(), got);
        size += got;
    }
    // fread returns 0 both at the end and on an error, so the error flag tells them apart. It must
    // be read before the file is closed.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// Exact: a figure read back is the one written.
std::string Number(double value) {
    char text[40];
    // 17 significant digits are enough to bring a double back unchanged.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string Hex(std::uint64_t value) {
    char text[20];
    // Padded to 16 digits, which with the terminator fits the buffer.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The record holds one entry per line, so a path with a line break in it could not be read back.
bool OneLine(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

} // namespace

// A missing file or a different first line gives an empty record, as if nothing had been built
// yet.
TBuildRecord ReadBuildRecord(const std::string& path) {
    TBuildRecord record;
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || line != kRecordHead) return record;
    TRecordedSound* sound = nullptr;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "sound") {
            std::string name, fingerprint;
            fields >> name >> fingerprint;
            // The output and quality lines that follow belong to this sound until the next sound
            // line.
            sound = &record.Sounds[name];
            sound->Fingerprint = fingerprint;
        } else if (kind == "output" && sound) {
            TRecordedOutput output;
            std::string hash;
            fields >> output.Size >> hash;
            fields.get(); // the space before the path
            // Takes the rest of the line, so a path may contain spaces.
            std::getline(fields, output.Path);
            output.Hash = std::strtoull(hash.c_str(), nullptr, 16);
            sound->Outputs.push_back(output);
        } else if (kind == "quality" && sound) {
            std::string whole, worst, weighted;
            fields >> whole >> worst >> weighted;
            // The figures are read as words and parsed by strtod, which also accepts the "inf"
            // that snprintf writes for an infinite one.
            sound->Quality = TRecordedQuality{std::strtod(whole.c_str(), nullptr), std::strtod(worst.c_str(), nullptr),
                                              std::strtod(weighted.c_str(), nullptr)};
        } else {
            // One unknown line, or an output or quality line before the first sound, discards the
            // whole record rather than keeping part of it.
            return TBuildRecord{}; // not a record this build wrote
        }
    }
    return record;
}

// The order of the fields must match ReadBuildRecord. Name and fingerprint are read back as words
// parted by blanks, so neither may contain one.
bool WriteBuildRecord(const std::string& path, const TBuildRecord& record) {
    std::string text = std::string(kRecordHead) + "\n";
    for (const auto& [name, sound] : record.Sounds) {
        text += "sound " + name + " " + sound.Fingerprint + "\n";
        for (const TRecordedOutput& output : sound.Outputs)
            text += "output " + std::to_string(output.Size) + " " + Hex(output.Hash) + " " + output.Path + "\n";
        if (sound.Quality)
            text += "quality " + Number(sound.Quality->SnrDb) + " " + Number(sound.Quality->WorstSegmentSnrDb) + " " +
                    Number(sound.Quality->AWeightedSnrDb) + "\n";
    }
    TOutputFile file;
    // Commit is reached only once the file was created and the whole text written.
    return file.Create(path) && file.Write(text.data(), text.size()) && file.Commit();
}

// The order of the fields is part of the result: moving, adding or dropping one changes the
// fingerprint and makes stored entries stale.
std::string SoundFingerprint(const TConversionJob& job, const TConversionSettings& settings) {
    THash hash;
    hash.Add(ZOVIRAVA_VERSION);
    // The fields as earlier records hashed them, so that they stay valid: the
    // paths of outputs not written are what their names would give.
    const TOutputNames& names = job.Names;
    // The listing's extension gives way to ".h": "a.b.txt" becomes "a.b.h", and a name without a
    // dot just gets ".h" added.
    const std::size_t dot = names.Listing.rfind('.');
    const std::string headerPath =
        names.Folder + (dot == std::string::npos ? names.Listing : names.Listing.substr(0, dot)) + ".h";
    const TRecordedSettings recorded = RecordedSettingsOf(settings);
    hash.Add(job.SourcePath);
    for (const std::string& field : recorded.Settings) hash.Add(field);
    for (const std::string& field : {job.BinaryPath(), names.Folder + names.Listing, names.Listing,
                                     std::to_string(job.Writes(TOutputKind::Listing)), names.Folder + names.Preview,
                                     std::to_string(job.Writes(TOutputKind::Preview)), headerPath,
                                     std::to_string(job.Writes(TOutputKind::CArray))})
        hash.Add(field);
    hash.Add(recorded.PreparationLine);
    // Options added since: only those not at their default, so that a record
    // of sounds that do not use them stays valid.
    for (const std::string& field : recorded.Later) hash.Add(field);
    std::uint64_t size = 0;
    // The source's contents count, not its date, so a file saved again unchanged keeps its
    // fingerprint.
    if (!HashFile(job.SourcePath, hash, size)) return {};
    return Hex(hash.Value());
}

std::string FileHashText(const std::string& path) {
    THash hash;
    std::uint64_t size = 0;
    return HashFile(path, hash, size) ? Hex(hash.Value()) : std::string();
}

// All or nothing: one output that cannot be read, or whose path breaks the line, leaves no entry
// at all.
std::optional<TRecordedSound> RecordOutputs(const std::string& fingerprint,
                                            const std::vector<TPlannedOutput>& outputs) {
    TRecordedSound sound{fingerprint, {}, std::nullopt};
    for (const TPlannedOutput& planned : outputs) {
        const std::string& path = planned.Path;
        THash hash;
        TRecordedOutput output{path, 0, 0};
        if (!OneLine(path) || !HashFile(path, hash, output.Size)) return std::nullopt;
        output.Hash = hash.Value();
        sound.Outputs.push_back(output);
    }
    return sound;
}

bool IsUpToDate(const TBuildRecord& record, const std::string& name, const std::string& fingerprint,
                const std::vector<TPlannedOutput>& outputs) {
    const auto it = record.Sounds.find(name);
    // Without the test for an empty fingerprint, an unreadable source could match an entry stored
    // with an empty one.
    if (fingerprint.empty() || it == record.Sounds.end() || it->second.Fingerprint != fingerprint) return false;
    // Reads the output files in full, so it comes after the cheaper checks. A deleted output gives
    // no value here and the sound counts as out of date.
    const std::optional<TRecordedSound> now = RecordOutputs(fingerprint, outputs);
    if (!now || now->Outputs.size() != it->second.Outputs.size()) return false;
    // Compared position by position, so the same outputs planned in another order count as a
    // change.
    for (std::size_t i = 0; i < now->Outputs.size(); ++i) {
        const TRecordedOutput& was = it->second.Outputs[i];
        const TRecordedOutput& is = now->Outputs[i];
        if (was.Path != is.Path || was.Size != is.Size || was.Hash != is.Hash) return false;
    }
    return true;
}
