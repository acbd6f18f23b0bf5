/*
 * Plans a playlist entry's job, describes its source through the host, and checks a finished plan
 * for paths that clash. The header is read for the description alone: the plan comes from the
 * settings and the entry, so it is the same whether or not the source opens. The name check takes
 * the job by itself and asks the file system only whether two paths meet in one file.
 */
#include "core/conversion/OutputNaming.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "base/Paths.h"
#include "core/messages/Messages.h"

namespace {

// Reads the source's header only to describe it; the file is closed at once.
// A source that cannot be opened leaves the header zero, which describes it as
// a non-wave file.
std::optional<TWaveHeader> PeekHeader(const std::string& path) {
    std::unique_ptr<TFileSource> file = OpenSourceFile(path);
    if (!file) return std::nullopt;
    TWaveHeader header{};
    ReadWaveHeader(*file, header);
    return header;
}

TSourceDescription Describe(const TPlaylistEntry& entry, const TWaveHeader& header) {
    const TEntrySource source = GetEntrySource(entry.SourceName, entry.SourcePath);
    return DescribeSource(source.SourceName, source.SourceType, header, source.SourcePath);
}

// Bytes are compared unsigned: where char is signed, UTF-8 bytes from 0x80 up would be negative
// and count as below 0x20. So "é" (C3 A9) passes, while a tab (09) or 7F is caught.
bool HasControl(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// Two existing files are compared by identity, so a hard link or another spelling of the path
// still matches. Otherwise the resolved paths are compared, which covers outputs not yet created:
// with "out" present, "out/./x.adp" and "out/x.adp" are the same. The error codes keep a refused
// path from throwing.
bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code ec;
    const std::filesystem::path pa = PathFromUtf8(a), pb = PathFromUtf8(b);
    if (std::filesystem::exists(pa, ec) && std::filesystem::exists(pb, ec))
        return std::filesystem::equivalent(pa, pb, ec);
    const std::filesystem::path ca = std::filesystem::weakly_canonical(pa, ec);
    if (ec) return false; // a name the system refuses: creating it will say so
    const std::filesystem::path cb = std::filesystem::weakly_canonical(pb, ec);
    return !ec && ca == cb;
}

} // namespace

std::optional<TFailure> OutputNameProblem(const TConversionJob& job) {
    struct TNamed {
        std::string What;
        std::string Path;
    };
    // The source goes first, so the pairs below also catch an output that would overwrite it. With
    // a binary and a listing the pairs are source-binary, source-listing, binary-listing, and the
    // first clash ends the search.
    std::vector<TNamed> files{{"source", job.SourcePath}};
    for (const TPlannedOutput& output : job.Outputs) files.push_back({OutputKindName(output.Kind), output.Path});
    const std::string& source = job.SourcePath;
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = i + 1; j < files.size(); ++j)
            if (SameFile(files[i].Path, files[j].Path))
                return TFailure{TFailureKind::NameRefused, source,
                                NameClashMessage(source, files[j].What, files[i].What, files[j].Path)};
    // The planned outputs decide here, not whether the name is empty: a PCM plan fills in Listing
    // even when no listing is written.
    if (job.Writes(TOutputKind::Listing) && HasControl(job.Names.Listing))
        return TFailure{TFailureKind::NameRefused, source, LabelControlMessage(source, job.Names.Listing)};
    return std::nullopt;
}

TConversionJob PlanEntryJob(const TConversionSettings& settings, const TPlaylistEntry& entry) {
    return PlanJob(settings, entry.SourcePath, entry.SourceName);
}

TConversionJob DeriveOutputNames(const TConversionSettings& settings, const TPlaylistEntry& entry,
                                 TConversionHost& host) {
    const std::optional<TWaveHeader> header = PeekHeader(entry.SourcePath);
    if (!header) host.ShowMessage(CantFindMessage(entry.SourcePath));
    host.ShowDescription(Describe(entry, header.value_or(TWaveHeader{})));
    return PlanEntryJob(settings, entry);
}

// Gives the same plan as DeriveOutputNames; only the calls on the host differ.
TConversionJob SelectPlaylistEntry(const TConversionSettings& settings, const TPlaylistEntry& entry,
                                   TConversionHost& host) {
    const std::optional<TWaveHeader> header = PeekHeader(entry.SourcePath);
    // A missing source is reported for the naming and for the description alike.
    if (!header) {
        host.ShowMessage(CantFindMessage(entry.SourcePath));
        host.ShowMessage(CantFindMessage(entry.SourcePath));
    }
    TConversionJob plan = PlanEntryJob(settings, entry);
    host.ShowDescription(Describe(entry, header.value_or(TWaveHeader{})));
    return plan;
}

void ShowPlannedNames(TOutputNames& shown, const TConversionJob& plan, bool followSourceFolder) {
    if (followSourceFolder) shown.Folder = plan.Names.Folder;
    // The pairs hold pointers, so the assignment reaches the caller's names. A PCM plan makes no
    // preview name, so the one shown stays.
    for (auto [name, planned] : {std::pair{&shown.Binary, &plan.Names.Binary}, std::pair{&shown.Listing, &plan.Names.Listing},
                                 std::pair{&shown.Preview, &plan.Names.Preview}})
        if (!planned->empty()) *name = *planned;
}
