#include "core/OutputNaming.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "base/Paths.h"
#include "core/Messages.h"

namespace {

// Reads the source's header only to describe it; the file is closed at once.
// A source that cannot be opened leaves the header zero, which describes it as
// a non-wave file.
std::optional<TWaveHeader> PeekHeader(const std::string& path) {
    std::unique_ptr<TFileSource> file = OpenSourceFile(path);
    if (!file) return std::nullopt;
    TWaveHeader header{};
    // Whether a wave header was found is not asked here. An opened file that is no wave still
    // returns a header, so an empty result means only that opening failed.
    ReadWaveHeader(*file, header);
    return header;
}

TSourceDescription Describe(const TPlaylistEntry& entry, const TWaveHeader& header) {
    const TEntrySource source = GetEntrySource(entry.SourceName, entry.SourcePath);
    return DescribeSource(source.SourceName, source.SourceType, header, source.SourcePath);
}

// Where the last n characters of a UTF-8 name begin; 0 when it has no more
// than n. A continuation byte never starts a character, so no letter is cut.
std::size_t StartOfLastCharacters(const std::string& name, std::size_t n) {
    std::size_t at = name.size();
    for (std::size_t seen = 0; seen < n; ++seen) {
        if (at == 0) return 0;
        --at;
        while (at > 0 && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80) --at;
    }
    return at;
}

// Tests the same byte range that EscapeControls escapes; UTF-8 bytes from 0x80 up do not count as
// controls.
bool HasControl(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

bool SameFile(const std::string& a, const std::string& b) {
    // Equal text settles it without touching the disk, and also for files that do not exist yet.
    if (a == b) return true;
    std::error_code ec;
    const std::filesystem::path pa = PathFromUtf8(a), pb = PathFromUtf8(b);
    // Only when both exist can the system compare the files themselves, which also sees through
    // symbolic and hard links.
    if (std::filesystem::exists(pa, ec) && std::filesystem::exists(pb, ec))
        return std::filesystem::equivalent(pa, pb, ec);
    // At least one file is still to be created, so the paths are compared instead, with the
    // existing part resolved and the rest tidied: "/w/out/../a.bin" becomes "/w/a.bin" if no links
    // are involved.
    const std::filesystem::path ca = std::filesystem::weakly_canonical(pa, ec);
    if (ec) return false; // a name the system refuses: creating it will say so
    const std::filesystem::path cb = std::filesystem::weakly_canonical(pb, ec);
    // An error counts as "not the same file".
    return !ec && ca == cb;
}

} // namespace

std::vector<TPlannedOutput> JobOutputs(const TConversionJob& job) {
    std::vector<TPlannedOutput> outputs{{TOutputKind::Binary, job.BinaryPath}};
    if (job.WriteListing) outputs.push_back({TOutputKind::Listing, job.ListingPath});
    if (job.WriteListing && job.WriteCArray) outputs.push_back({TOutputKind::CArray, job.CArrayPath});
    if (job.WritePreview && job.Format == kFormatAdpcm) outputs.push_back({TOutputKind::Preview, job.PreviewPath});
    return outputs;
}

std::optional<TFailure> OutputNameProblem(const TConversionJob& job) {
    struct TNamed {
        std::string What;
        std::string Path;
    };
    std::vector<TNamed> files{{"source", job.SourcePath}};
    for (const TPlannedOutput& output : JobOutputs(job)) files.push_back({OutputKindName(output.Kind), output.Path});
    const std::string& source = job.SourcePath;
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = i + 1; j < files.size(); ++j)
            if (SameFile(files[i].Path, files[j].Path))
                return TFailure{TFailureKind::NameRefused, source,
                                NameClashMessage(source, files[j].What, files[i].What, files[j].Path)};
    if (job.WriteListing && HasControl(job.ListingName))
        return TFailure{TFailureKind::NameRefused, source, LabelControlMessage(source, job.ListingName)};
    return std::nullopt;
}

void ApplyOutputNames(TConversionSettings& settings, const TPlaylistEntry& entry) {
    const TEntrySource source = GetEntrySource(entry.SourceName, entry.SourcePath);
    if (settings.FollowSourceFolder) settings.DestinationFolder = FolderPart(source.SourcePath);

    // Cut by length, not at the last dot: "a.b.wav" gives "a.b". A prepared
    // source may be of any type ("x.flac"): its name is cut at its last dot,
    // and its preview is a wave whatever the source was.
    const std::string& name = source.SourceName;
    std::string base = name.substr(0, StartOfLastCharacters(name, 4));
    std::string previewType = name.substr(StartOfLastCharacters(name, 3));
    if (settings.Preparation.Enabled) {
        const std::size_t dot = name.rfind('.');
        base = dot == std::string::npos ? name : name.substr(0, dot);
        previewType = "wav";
    }
    const std::string modeLetter(1, ModeLetterOf(settings.Mode));

    if (settings.OutputFormat == kFormatPcm) {
        const std::string stem = base + "_" + settings.Resolution + "P.";
        settings.BinaryName = stem + "pcm";
        settings.ListingName = stem + "asm";
    } else if (settings.OutputFormat == kFormatAdpcm) {
        const std::string stem = base + "_" + settings.Resolution + modeLetter + ".";
        settings.BinaryName = stem + "adp";
        // The preview keeps the source's own three letters, case and all.
        if (settings.PreviewEnabled) settings.PreviewName = stem + previewType;
        if (settings.ListingEnabled) settings.ListingName = stem + "asm";
    }
}

void DeriveOutputNames(TConversionSettings& settings, const TPlaylistEntry& entry, TConversionHost& host) {
    const std::optional<TWaveHeader> header = PeekHeader(entry.SourcePath);
    if (!header) host.ShowMessage(CantFindMessage(entry.SourcePath));
    host.ShowDescription(Describe(entry, header.value_or(TWaveHeader{})));
    ApplyOutputNames(settings, entry);
}

void SelectPlaylistEntry(TConversionSettings& settings, const TPlaylistEntry& entry, TConversionHost& host) {
    const std::optional<TWaveHeader> header = PeekHeader(entry.SourcePath);
    // A missing source is reported for the naming and for the description alike.
    if (!header) {
        host.ShowMessage(CantFindMessage(entry.SourcePath));
        host.ShowMessage(CantFindMessage(entry.SourcePath));
    }
    ApplyOutputNames(settings, entry);
    host.ShowDescription(Describe(entry, header.value_or(TWaveHeader{})));
}

TConversionJob MakeJob(const TConversionSettings& base, const TPlaylistEntry& entry, int format, int resolution,
                       TCodingMode mode) {
    TConversionSettings settings = base;
    ApplyOutputNames(settings, entry);
    // While following, the naming has just set the source's own folder (empty
    // for a bare name); a chosen folder gets its separator.
    const std::string folder =
        settings.FollowSourceFolder ? settings.DestinationFolder : WithTrailingSeparator(settings.DestinationFolder);

    TConversionJob job;
    job.SourcePath = entry.SourcePath;
    job.SourceName = entry.SourceName;
    job.Format = format;
    job.Resolution = resolution;
    job.Mode = mode;
    job.BinaryPath = folder + settings.BinaryName;
    job.ListingName = settings.ListingName;
    job.ListingPath = folder + settings.ListingName;
    job.ListingSyntax = settings.ListingSyntax;
    // A 9-bit PCM file is a wave: it gets no listing.
    job.WriteListing = settings.ListingEnabled && (format == kFormatAdpcm || resolution == 8);
    job.PreviewPath = folder + settings.PreviewName;
    job.WritePreview = format == kFormatAdpcm && settings.PreviewEnabled;
    // The C header sits beside the listing, under the listing's stem.
    const std::string& listing = settings.ListingName;
    const std::size_t dot = listing.rfind('.');
    job.CArrayPath = folder + (dot == std::string::npos ? listing : listing.substr(0, dot)) + ".h";
    job.WriteCArray = job.WriteListing && settings.CArrayEnabled;
    job.Prepare = settings.Preparation;
    return job;
}
