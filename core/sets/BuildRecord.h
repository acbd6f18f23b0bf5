#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/conversion/ConversionJob.h"

// What a set's build knows of the outputs it wrote: for each sound (by its
// name), the fingerprint of what it was made from and each output's size and
// content hash. A sound is up to date when its fingerprint is unchanged and
// its outputs are still exactly the files written; so a build cut off at any
// point, even between two outputs of one sound, is caught next time: an output
// that changed without its record makes the sound converted again.
//
// Paths in the record and in fingerprints are spelt relative to the set
// file's folder with '/' between names, so that however the set file was
// named (and on either system) a set's record stays valid.
struct TRecordedOutput {
    std::string Path;
    std::uint64_t Size = 0;
    std::uint64_t Hash = 0;
};

// The figures measured when the sound was converted, so that an up-to-date
// sound is not measured again.
struct TRecordedQuality {
    double SnrDb = 0;
    double WorstSegmentSnrDb = 0;
    double AWeightedSnrDb = 0;
    bool operator==(const TRecordedQuality&) const = default;
};

struct TRecordedSound {
    std::string Fingerprint;
    std::vector<TRecordedOutput> Outputs;
    std::optional<TRecordedQuality> Quality;
};

struct TBuildRecord {
    std::map<std::string, TRecordedSound> Sounds;
};

// The spelling of a path of the set's plan in the record; setFolder is the
// set file's folder part (FolderPart of its path).
std::string RecordSpelling(const std::string& setFolder, const std::string& path);

// The record and, applied over it, its journal (what builds since its last
// writing added); empty when the file is missing, unreadable or of another
// layout.
TBuildRecord ReadBuildRecord(const std::string& path);
// Written to a temporary and renamed into place (the file on disk is always a
// whole record, old or new), then the journal it takes in is removed. False
// when it could not be written.
bool WriteBuildRecord(const std::string& path, const TBuildRecord& record);

// The record kept current during a build at a cost of one short append per
// sound: each entry is one write that ends with its own end line, so a build
// killed at any point leaves whole entries, and a torn last one is ignored.
class TBuildJournal {
public:
    explicit TBuildJournal(std::string recordPath);
    ~TBuildJournal();
    TBuildJournal(const TBuildJournal&) = delete;
    TBuildJournal& operator=(const TBuildJournal&) = delete;

    // False when the entry could not be written.
    bool Record(const std::string& name, const TRecordedSound& sound);
    bool Forget(const std::string& name);
    // Whether anything was appended, or a journal was there before.
    bool Used() const;

private:
    bool Append(const std::string& entry);
    std::string Path;
    std::FILE* File = nullptr;
    bool Appended = false;
    bool WasThere = false;
};

// Hash of the tool's version, the settings the job was planned from, its
// names and the source's bytes; empty when the source cannot be read.
std::string SoundFingerprint(const TConversionJob& job, const TConversionSettings& settings,
                             const std::string& setFolder);

// The hash the record keeps of a file's bytes, as 16 hex digits; empty when
// it cannot be read.
std::string FileHashText(const std::string& path);

// The outputs as they are now; nothing when one of them cannot be read.
std::optional<TRecordedSound> RecordOutputs(const std::string& fingerprint, const std::string& setFolder,
                                            const std::vector<TPlannedOutput>& outputs);
// The outputs as the conversion put them in place (their digests, taken before
// any other process could replace them); nothing when one is missing.
std::optional<TRecordedSound> RecordWritten(const std::string& fingerprint, const std::string& setFolder,
                                            const std::vector<TPlannedOutput>& outputs,
                                            const std::vector<TWrittenOutput>& written);

bool IsUpToDate(const TBuildRecord& record, const std::string& name, const std::string& fingerprint,
                const std::string& setFolder, const std::vector<TPlannedOutput>& outputs);
