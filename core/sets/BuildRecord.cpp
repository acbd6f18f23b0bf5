/*
 * Remembers what each sound of a set was built from and what was written for it, so that a later
 * build can tell which sounds are still current. SoundFingerprint hashes the inputs, RecordOutputs
 * and RecordWritten describe the results, and IsUpToDate compares both with the record. The record
 * is a text file replaced as a whole; while a build runs, TBuildJournal appends entries to a
 * second file beside it. ReadBuildRecord lays the journal over the record, and WriteBuildRecord
 * folds the two into one and removes the journal.
 */
#include "core/sets/BuildRecord.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/FileDigest.h"
#include "base/OutputFile.h"
#include "base/Paths.h"
#include "core/options/ConversionOptions.h"

namespace {

constexpr const char* kRecordHead = "zovirava build record 1";
constexpr const char* kJournalHead = "zovirava build journal 1";

// The fingerprint's hash: the digest's, of text fields one line each.
class THash {
public:
    void Add(const std::string& text) {
        Digest.Add(text.data(), text.size());
        // The line end separates the fields; without it "ab" and "c" would hash the same as "a"
        // and "bc".
        Digest.Add("\n", 1);
    }
    TDigestBuilder Digest;
};

// Exact: a figure read back is the one written.
std::string Number(double value) {
    char text[40];
    // Seventeen significant digits are enough to bring any double back unchanged.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string Hex(std::uint64_t value) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The record has one item per line, so a path with a line break in it could not be read back.
bool OneLine(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

std::string JournalPath(const std::string& recordPath) { return recordPath + ".journal"; }

// The reader takes fields by position, so both must change together. The path comes last on its
// line because it may hold spaces.
std::string SoundLines(const std::string& name, const TRecordedSound& sound) {
    std::string text = "sound " + name + " " + sound.Fingerprint + "\n";
    for (const TRecordedOutput& output : sound.Outputs)
        text += "output " + std::to_string(output.Size) + " " + Hex(output.Hash) + " " + output.Path + "\n";
    if (sound.Quality)
        text += "quality " + Number(sound.Quality->SnrDb) + " " + Number(sound.Quality->WorstSegmentSnrDb) + " " +
                Number(sound.Quality->AWeightedSnrDb) + "\n";
    return text;
}

// Reads "sound", "output" and "quality" lines and, in a journal, "end" and "forget":
// false at a line of neither (another layout; in a journal, a torn entry).
class TRecordReader {
public:
    TRecordReader(TBuildRecord& record, bool journal) : Record(record), Journal(journal) {}

    // In the record a sound takes effect line by line. In a journal it is gathered in Pending and
    // reaches the record at its "end" line, so an entry cut short by a stopped build changes
    // nothing.
    bool Line(const std::string& line) {
        std::istringstream fields(line);
        std::string kind, name;
        fields >> kind;
        if (kind == "sound") {
            std::string fingerprint;
            fields >> name >> fingerprint;
            Pending = {name, TRecordedSound{fingerprint, {}, std::nullopt}};
            if (!Journal) Record.Sounds[name] = Pending->second;
            return true;
        }
        // An output or quality line belongs to the sound line before it; with none pending it
        // falls through and is refused.
        if (kind == "output" && Pending) {
            TRecordedOutput output;
            std::string hash;
            fields >> output.Size >> hash;
            // Only this one space is skipped, so a path that itself begins with a space keeps it.
            fields.get(); // the space before the path
            std::getline(fields, output.Path);
            output.Hash = std::strtoull(hash.c_str(), nullptr, 16);
            Pending->second.Outputs.push_back(output);
            if (!Journal) Record.Sounds[Pending->first].Outputs.push_back(output);
            return true;
        }
        if (kind == "quality" && Pending) {
            std::string whole, worst, weighted;
            fields >> whole >> worst >> weighted;
            Pending->second.Quality = TRecordedQuality{std::strtod(whole.c_str(), nullptr),
                                                       std::strtod(worst.c_str(), nullptr),
                                                       std::strtod(weighted.c_str(), nullptr)};
            if (!Journal) Record.Sounds[Pending->first].Quality = Pending->second.Quality;
            return true;
        }
        if (!Journal) return false;
        fields >> name;
        // The name has to match the open entry, which shows that the end belongs to it.
        if (kind == "end" && Pending && Pending->first == name) {
            Record.Sounds[name] = std::move(Pending->second);
            Pending.reset();
            return true;
        }
        // Inside an unfinished entry this line is refused, and reading of the journal stops there.
        if (kind == "forget" && !Pending) {
            Record.Sounds.erase(name);
            return true;
        }
        return line == kJournalHead; // two builds may each have begun it
    }

private:
    TBuildRecord& Record;
    const bool Journal;
    std::optional<std::pair<std::string, TRecordedSound>> Pending;
};

// Applies the journal's whole entries to the record, up to the first that is not.
void ApplyJournal(const std::string& path, TBuildRecord& record) {
    // A missing journal yields no lines and leaves the record as it is.
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    TRecordReader reader(record, true);
    for (std::string line; std::getline(in, line);)
        if (in.eof() || !reader.Line(line)) return; // a line without its end was torn
}

} // namespace

// Paths below the set's folder are stored relative to it, so the set can move without its records
// going stale: with the folder "sets/", the path "sets/out/../a.wav" becomes "a.wav". The tidying
// works on the text alone, without looking at the disk, and uses forward slashes on every
// platform.
std::string RecordSpelling(const std::string& setFolder, const std::string& path) {
    const bool inSetFolder = !setFolder.empty() && path.size() > setFolder.size() && path.starts_with(setFolder);
    const std::filesystem::path spelt = PathFromUtf8(inSetFolder ? path.substr(setFolder.size()) : path);
    const std::u8string generic = spelt.lexically_normal().generic_u8string();
    return std::string(generic.begin(), generic.end());
}

TBuildRecord ReadBuildRecord(const std::string& path) {
    TBuildRecord record;
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    std::string line;
    // Another first line, or no file at all, leaves the record empty.
    if (in && std::getline(in, line) && line == kRecordHead) {
        TRecordReader reader(record, false);
        while (std::getline(in, line))
            if (!reader.Line(line)) {
                // One unknown line drops the whole record, whereas a journal keeps the entries
                // before the bad line.
                record = TBuildRecord{}; // not a record this build wrote
                break;
            }
    }
    // The journal comes second because its entries are newer and replace or erase those of the
    // record. It is applied even when the record was missing or dropped.
    ApplyJournal(JournalPath(path), record);
    return record;
}

bool WriteBuildRecord(const std::string& path, const TBuildRecord& record) {
    std::string text = std::string(kRecordHead) + "\n";
    for (const auto& [name, sound] : record.Sounds) text += SoundLines(name, sound);
    TOutputFile file;
    // Any failed step returns before the journal is touched, so its entries remain for the next
    // read.
    if (!(file.Create(path) && file.Write(text.data(), text.size()) && file.Commit())) return false;
    std::error_code error;
    std::filesystem::remove(PathFromUtf8(JournalPath(path)), error);
    return true;
}

TBuildJournal::TBuildJournal(std::string recordPath) : Path(JournalPath(recordPath)) {
    std::error_code error;
    // Notes a journal left by an earlier build, before this one can create its own; Used reports
    // either case.
    WasThere = std::filesystem::exists(PathFromUtf8(Path), error);
}

TBuildJournal::~TBuildJournal() {
    if (File) std::fclose(File);
}

bool TBuildJournal::Record(const std::string& name, const TRecordedSound& sound) {
    for (const TRecordedOutput& output : sound.Outputs)
        if (!OneLine(output.Path)) return false;
    // The whole entry goes to Append as one text, closed by the "end" line the reader waits for.
    return Append(SoundLines(name, sound) + "end " + name + "\n");
}

bool TBuildJournal::Forget(const std::string& name) { return Append("forget " + name + "\n"); }

bool TBuildJournal::Used() const { return Appended || WasThere; }

bool TBuildJournal::Append(const std::string& entry) {
    // The file is opened at the first entry, so a build that records nothing creates no journal.
    if (!File) {
        File = OpenFileUtf8(Path, "ab");
        if (!File) return false;
        // Unbuffered: each entry goes out in one write, at the file's end
        // even when another build appends to it too.
        std::setvbuf(File, nullptr, _IONBF, 0);
        const std::string head = std::string(kJournalHead) + "\n";
        // The head is written just when the file is empty. The seek comes first because the
        // position of a file newly opened for appending need not be its end.
        if (std::fseek(File, 0, SEEK_END) == 0 && std::ftell(File) == 0 && std::fwrite(head.data(), 1, head.size(), File) != head.size()) return false;
    }
    // Set before the write, so that an entry that was written only in part also counts as use.
    Appended = true;
    return std::fwrite(entry.data(), 1, entry.size(), File) == entry.size();
}

// The order and spelling of the fields are part of the result: a change to either makes existing
// records stale and has their sounds built again.
std::string SoundFingerprint(const TConversionJob& job, const TConversionSettings& settings,
                             const std::string& setFolder) {
    THash hash;
    hash.Add(ZOVIRAVA_VERSION);
    // The fields as earlier records hashed them, so that they stay valid: the
    // paths of outputs not written are what their names would give.
    const TOutputNames& names = job.Names;
    const std::size_t dot = names.Listing.rfind('.');
    // The header's path is the listing's with its extension replaced, so "a.asm" gives "a.h". The
    // dot is sought in the name alone, so dots in the folder do no harm.
    const std::string headerPath =
        names.Folder + (dot == std::string::npos ? names.Listing : names.Listing.substr(0, dot)) + ".h";
    const auto spelt = [&setFolder](const std::string& path) { return RecordSpelling(setFolder, path); };
    const TRecordedSettings recorded = RecordedSettingsOf(settings);
    hash.Add(spelt(job.SourcePath));
    for (const std::string& field : recorded.Settings) hash.Add(field);
    for (const std::string& field :
         {spelt(job.BinaryPath()), spelt(names.Folder + names.Listing), names.Listing,
          std::to_string(job.Writes(TOutputKind::Listing)), spelt(names.Folder + names.Preview),
          std::to_string(job.Writes(TOutputKind::Preview)), spelt(headerPath),
          std::to_string(job.Writes(TOutputKind::CArray))})
        hash.Add(field);
    hash.Add(recorded.PreparationLine);
    // Options added since: only those not at their default, so that a record
    // of sounds that do not use them stays valid.
    for (const std::string& field : recorded.Later) hash.Add(field);
    // The source's contents go in last. If they cannot be read the result is empty, which
    // IsUpToDate takes as not current.
    if (!AddFileToDigest(job.SourcePath, hash.Digest)) return {};
    return Hex(hash.Digest.Value().Hash);
}

std::string FileHashText(const std::string& path) {
    // Gives 16 hex digits, or an empty text when the file gives no digest.
    const std::optional<TFileDigest> digest = DigestOfFile(path);
    return digest ? Hex(digest->Hash) : std::string();
}

// Reads each planned output back from disk. One that gives no digest voids the whole result, so a
// sound is not recorded with part of its outputs.
std::optional<TRecordedSound> RecordOutputs(const std::string& fingerprint, const std::string& setFolder,
                                            const std::vector<TPlannedOutput>& outputs) {
    TRecordedSound sound{fingerprint, {}, std::nullopt};
    for (const TPlannedOutput& planned : outputs) {
        const std::optional<TFileDigest> digest = DigestOfFile(planned.Path);
        if (!digest || !OneLine(planned.Path)) return std::nullopt;
        sound.Outputs.push_back({RecordSpelling(setFolder, planned.Path), digest->Size, digest->Hash});
    }
    return sound;
}

// Uses the digests that came with the written outputs instead of reading the files again. A
// planned output without a match in both kind and path, or without a digest, voids the result.
std::optional<TRecordedSound> RecordWritten(const std::string& fingerprint, const std::string& setFolder,
                                            const std::vector<TPlannedOutput>& outputs,
                                            const std::vector<TWrittenOutput>& written) {
    TRecordedSound sound{fingerprint, {}, std::nullopt};
    for (const TPlannedOutput& planned : outputs) {
        const TWrittenOutput* put = nullptr;
        for (const TWrittenOutput& output : written)
            if (output.Kind == planned.Kind && output.Path == planned.Path) put = &output;
        if (!put || !put->Digest || !OneLine(planned.Path)) return std::nullopt;
        sound.Outputs.push_back({RecordSpelling(setFolder, planned.Path), put->Digest->Size, put->Digest->Hash});
    }
    return sound;
}

bool IsUpToDate(const TBuildRecord& record, const std::string& name, const std::string& fingerprint,
                const std::string& setFolder, const std::vector<TPlannedOutput>& outputs) {
    const auto it = record.Sounds.find(name);
    if (fingerprint.empty() || it == record.Sounds.end() || it->second.Fingerprint != fingerprint) return false;
    // The outputs are hashed afresh, so a file that was edited or deleted since the build makes
    // its sound stale.
    const std::optional<TRecordedSound> now = RecordOutputs(fingerprint, setFolder, outputs);
    if (!now || now->Outputs.size() != it->second.Outputs.size()) return false;
    // The comparison goes by position, so the outputs must be planned in the order in which they
    // were recorded.
    for (std::size_t i = 0; i < now->Outputs.size(); ++i) {
        const TRecordedOutput& was = it->second.Outputs[i];
        const TRecordedOutput& is = now->Outputs[i];
        if (was.Path != is.Path || was.Size != is.Size || was.Hash != is.Hash) return false;
    }
    return true;
}
