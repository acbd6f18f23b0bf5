#include "core/conversion/JobPlan.h"

#include "base/Paths.h"

namespace {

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

std::string StemOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

TOutputNames NamesOf(const TConversionSettings& settings, const std::string& sourcePath, const std::string& name) {
    TOutputNames names;
    // While following, the source's own folder (empty for a bare name); a
    // chosen folder gets its separator.
    names.Folder = settings.FollowSourceFolder ? FolderPart(sourcePath) : WithTrailingSeparator(settings.DestinationFolder);

    // Cut by length, not at the last dot: "a.b.wav" gives "a.b". A prepared
    // source may be of any type ("x.flac"): its name is cut at its last dot,
    // and its preview is a wave whatever the source was.
    std::string base = name.substr(0, StartOfLastCharacters(name, 4));
    std::string previewType = name.substr(StartOfLastCharacters(name, 3));
    if (settings.Preparation.Enabled) {
        base = StemOf(name);
        previewType = "wav";
    }
    const std::string bits = std::to_string(BitsOf(settings.Resolution));
    if (settings.Format == TOutputFormat::Pcm) {
        const std::string stem = base + "_" + bits + "P.";
        names.Binary = stem + "pcm";
        names.Listing = stem + "asm";
    } else {
        const std::string stem = base + "_" + bits + ModeLetterOf(settings.Mode) + ".";
        names.Binary = stem + "adp";
        // The preview keeps the source's own three letters, case and all.
        if (settings.PreviewEnabled) names.Preview = stem + previewType;
        if (settings.ListingEnabled) names.Listing = stem + "asm";
    }
    return names;
}

} // namespace

TConversionJob PlanJob(const TConversionSettings& settings, const std::string& sourcePath,
                       const std::string& sourceName) {
    TConversionJob job;
    job.SourcePath = sourcePath;
    job.SourceName = sourceName;
    job.Format = settings.Format;
    job.Resolution = BitsOf(settings.Resolution);
    job.Mode = settings.Mode;
    job.ListingSyntax = settings.ListingSyntax;
    job.Prepare = settings.Preparation;
    job.Names = NamesOf(settings, sourcePath, sourceName);

    const TOutputNames& names = job.Names;
    const bool adpcm = settings.Format == TOutputFormat::Adpcm;
    job.Outputs.push_back({TOutputKind::Binary, names.Folder + names.Binary});
    // A 9-bit PCM file is a wave: it gets no listing, so no C header either.
    if (settings.ListingEnabled && (adpcm || job.Resolution == 8)) {
        job.Outputs.push_back({TOutputKind::Listing, names.Folder + names.Listing});
        // The C header sits beside the listing, under the listing's stem.
        if (settings.CArrayEnabled) job.Outputs.push_back({TOutputKind::CArray, names.Folder + StemOf(names.Listing) + ".h"});
    }
    if (adpcm && settings.PreviewEnabled) job.Outputs.push_back({TOutputKind::Preview, names.Folder + names.Preview});
    return job;
}

TConversionJob PlanJob(const TConversionSettings& settings, const std::string& sourcePath) {
    return PlanJob(settings, sourcePath, FileNamePart(sourcePath));
}
