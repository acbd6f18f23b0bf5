#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/ConversionJob.h"

// What a set's build knows of the outputs it wrote: for each sound (by its
// name), the fingerprint of what it was made from and each output's size and
// content hash. A sound is up to date when its fingerprint is unchanged and
// its outputs are still exactly the files written; so a build cut off at any
// point, even between two outputs of one sound, is caught next time: an output
// that changed without its record makes the sound converted again.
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

// An empty record when the file is missing, unreadable or of another layout.
TBuildRecord ReadBuildRecord(const std::string& path);
// Written to a temporary and renamed into place: the file on disk is always a
// whole record, old or new. False when it could not be written.
bool WriteBuildRecord(const std::string& path, const TBuildRecord& record);

// Hash of the tool's version, the settings the job was planned from, its
// names and the source's bytes; empty when the source cannot be read.
std::string SoundFingerprint(const TConversionJob& job, const TConversionSettings& settings);

// The hash the record keeps of a file's bytes, as 16 hex digits; empty when
// it cannot be read.
std::string FileHashText(const std::string& path);

// The outputs as they are now; nothing when one of them cannot be read.
std::optional<TRecordedSound> RecordOutputs(const std::string& fingerprint, const std::vector<TPlannedOutput>& outputs);

bool IsUpToDate(const TBuildRecord& record, const std::string& name, const std::string& fingerprint,
                const std::vector<TPlannedOutput>& outputs);
