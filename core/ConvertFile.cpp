/*
 * Turns one source into its outputs: it opens the file, may swap it for a prepared wave held in
 * memory, then either hands it to the streamed converter or loads, codes and writes it whole. In
 * the whole-file path nothing is put in place until every wanted output has been tried, and the
 * binary goes first because the others are of no use without it. Problems come back as entries in
 * the result. Cancelling during coding travels as a TConversionCancelled exception caught in
 * ConvertOpenedSource, while the writing step looks at the flag itself.
 */
#include "core/ConvertFile.h"

#include <algorithm>
#include <new>
#include <span>

#include "audio/Prepare.h"
#include "audio/SampleLoader.h"
#include "audio/SoundFileReader.h"
#include "base/Paths.h"
#include "codec/Encoder.h"
#include "core/ConvertFileStreamed.h"
#include "core/Messages.h"
#include "core/OutputNaming.h"
#include "writers/AsmListing.h"
#include "writers/CArray.h"
#include "writers/PcmFormat.h"

namespace {

// A job without a Cancel flag can't be cancelled. Relaxed order is enough, as the flag only says
// whether to stop and no other data is read on the strength of it.
bool IsCancelled(const TConversionJob& job) { return job.Cancel && job.Cancel->load(std::memory_order_relaxed); }

// What one file's conversion made in memory, before anything is written.
struct TCoded {
    std::vector<std::uint8_t> Binary;
    std::vector<std::uint8_t> Preview; // the preview wave's bytes, empty when none
    std::vector<std::int32_t> Played;  // what the chip plays, when the samples are kept
    // Filled by CodeAdpcm when the job has MeasureError set; CodePcm leaves it empty.
    std::optional<TSignalStats> Stats; // the error figures, when only they are wanted
};

// The count and resolution matter just for a raw source, where the data size has to be worked out
// from them.
TWaveHeader PreviewHeader(const TWaveHeader& header, bool rawSource, int resolution, std::size_t count) {
    // A raw source has no header to carry over; its preview gets a playable one.
    if (!rawSource) return header;
    // 9-bit work is stored in 16-bit words, so 1000 samples make 1000 bytes at 8 bits and 2000 at
    // 9. The product is taken in 64 bits so that it can't wrap before the clamp below.
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * (resolution == 8 ? 1 : 2);
    // The size is passed as 32 bits: 3,000,000,000 samples at 9 bits would be 6,000,000,000 bytes
    // and are given as 4,294,967,295 instead of a wrapped, much smaller number.
    return MakeCanonicalWaveHeader(1, kRawSourceSampleRate, resolution == 8 ? 8 : 16,
                                   static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, UINT32_MAX)));
}

// The error figures of what the chip plays against the work samples, without
// a widened copy of either (the whole-file coder keeps both already).
template <class TWork, class TPreview, class TPlayed>
TSignalStats MeasureAgainst(const std::vector<TWork>& work, const std::vector<TPreview>& preview, TPlayed played) {
    // Sums over the pairs both vectors have, so a difference in length can't read past the shorter
    // one. The played function brings a stored preview value to the signed scale of the work
    // samples; without it an 8-bit silence of 128 would count as an error of 128.
    TSignalAccumulator error;
    for (std::size_t k = 0; k < std::min(work.size(), preview.size()); ++k) error.Add(work[k], played(preview[k]));
    return error.Result();
}

// Expects at least one sample, which the caller has checked, and reads just the sample vector that
// belongs to the job's resolution. The two branches do the same steps on different sample types,
// so a change to one usually belongs in the other.
TCoded CodeAdpcm(const TConversionJob& job, const TWorkSamples& samples, const TWaveHeader& header, bool rawSource,
                 const TProgressFn& progress) {
    TCoded coded;
    const TCodecTables& tables = job.Resolution == 8 ? kCodecTables8 : kCodecTables9;
    const TWaveHeader previewHeader = PreviewHeader(header, rawSource, job.Resolution, samples.Count(job.Resolution));
    if (job.Resolution == 8) {
        std::vector<std::uint8_t> preview;
        // Depth 0 picks the search over the whole file; another value is the number of samples to
        // look ahead. The whole-file coder takes the cancel flag and returns false when stopped,
        // which is turned into the exception here; the look-ahead coder is stopped by the progress
        // callback throwing through it.
        if (job.Depth == 0) {
            if (!EncodeAdpcmBest8(tables, samples.Samples8, coded.Binary, preview, progress, job.Cancel))
                throw TConversionCancelled{};
        } else {
            EncodeAdpcm8(tables, samples.Samples8, job.Depth, coded.Binary, preview, progress);
        }
        // The 8-bit preview is unsigned with its middle at 128: 0 becomes -128, 128 becomes 0 and
        // 255 becomes 127.
        if (job.KeepSamples)
            for (std::uint8_t v : preview) coded.Played.push_back(static_cast<int>(v) - 128);
        if (job.MeasureError)
            coded.Stats = MeasureAgainst(samples.Samples8, preview, [](std::uint8_t v) { return int(v) - 128; });
        if (job.WritePreview) coded.Preview = MakeWaveBytes(previewHeader, std::span<const std::uint8_t>(preview));
    } else {
        std::vector<std::int16_t> preview;
        if (job.Depth == 0) {
            if (!EncodeAdpcmBest9(tables, samples.Samples16, coded.Binary, preview, progress, job.Cancel))
                throw TConversionCancelled{};
        } else {
            EncodeAdpcm9(tables, samples.Samples16, job.Depth, coded.Binary, preview, progress);
        }
        // 16-bit preview values are signed already, so they are widened without a shift.
        if (job.KeepSamples) coded.Played.assign(preview.begin(), preview.end());
        if (job.MeasureError)
            coded.Stats = MeasureAgainst(samples.Samples16, preview, [](std::int16_t v) { return int(v); });
        if (job.WritePreview) coded.Preview = MakeWaveBytes(previewHeader, std::span<const std::int16_t>(preview));
    }
    return coded;
}

// Makes no preview and no error figures. The played values are derived from the output at 8 bits
// and from the work samples at 9.
TCoded CodePcm(const TConversionJob& job, const TWorkSamples& samples, const TWaveHeader& sourceHeader, bool rawSource,
               const TPercentFn& progress) {
    TCoded coded;
    if (job.Resolution == 8) {
        coded.Binary = MakePcm8Bytes(samples.Samples8, progress);
        // The binary has one byte ahead of the samples, so sample k is at k + 1; reading from k
        // would shift the whole sound by one.
        if (job.KeepSamples)
            for (std::size_t k = 0; k < samples.Samples8.size(); ++k)
                coded.Played.push_back(static_cast<int>(coded.Binary[k + 1]) - 128);
    } else {
        const TWaveHeader header = NineBitHeader(sourceHeader, rawSource, samples.Samples16.size());
        coded.Binary = MakePcm9WaveBytes(header, samples.Samples16, progress);
        // Clearing the low seven bits leaves the upper nine of the sixteen, which is what a 9-bit
        // decoder can play: 1000 becomes 896, and -1 becomes -128, since the masking rounds
        // downwards.
        if (job.KeepSamples)
            for (std::int16_t v : samples.Samples16) coded.Played.push_back(v & ~0x7F);
    }
    return coded;
}

// One output on its way: created, written and completed, but not yet in place.
struct TPendingOutput {
    TOutputKind Kind;
    std::string Path;
    // Borrowed, not owned: the file object has to outlive the list it is in.
    TOutputFile* File;
    std::uint64_t Size;
};

// A view without a copy, so the string must stay alive and unchanged while the span is in use.
std::span<const std::uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Reads the source through the sound-file library and prepares it; the
// prepared sound then stands in for the source as the 16-bit wave holding it.
std::optional<TFailure> PrepareSource(const TConversionJob& job, TOpenedSource& source,
                                      std::vector<std::uint8_t>& waveBytes) {
    const auto failed = [&](const std::string& text) {
        return TFailure{TFailureKind::PrepareFailed, job.SourcePath, text};
    };
    // Tested before the file is read, so that unusable options cost no decoding.
    if (const std::optional<std::string> problem = PrepareOptionsProblem(job.Prepare))
        return failed("Can't prepare \"" + job.SourcePath + "\": " + *problem);
    TSoundFileResult read = ReadSoundFile(job.SourcePath, job.Prepare.Mono);
    if (!read) return failed(read.Error->Message);
    TPrepareResult prepared = PrepareSound(std::move(read.Sound), job.Prepare, job.Resolution);
    if (!prepared) return failed(PrepareErrorMessage(*prepared.Error, job.SourcePath, job.Prepare));
    // The bytes go into the caller's vector because the new reader works on them after this
    // function has returned.
    waveBytes = PreparedWaveBytes(prepared.Sound);
    // Frees the prepared sound now that its wave bytes exist; otherwise both would take up memory
    // during the coding.
    prepared = TPrepareResult{};
    // Reader, layout, header and description are replaced together. The old layout and header
    // describe the file on disk and would not fit the wave in memory.
    source.Reader = std::make_unique<TMemorySource>(waveBytes);
    source.Layout = ReadWaveHeader(*source.Reader, source.Header);
    source.Description = DescribeSource(job.SourceName, "wav", source.Header, job.SourcePath);
    return std::nullopt;
}

// Writes the bytes and completes the file; the failure to report, if any.
std::optional<TFailure> WriteCompletely(TOutputFile& file, const std::string& path,
                                        std::span<const std::uint8_t> bytes) {
    // Complete is tried only after a full write, so a partly written file is discarded and can't
    // reach the commit step.
    if (file.Write(bytes.data(), bytes.size()) && file.Complete()) return std::nullopt;
    file.Discard();
    return MakeFailure(TFailureKind::WriteFailed, path);
}

// Works in two phases: first each output is written to its own uncommitted file, then those that
// succeeded are put in place. A listing, C header or preview that fails is recorded and the rest
// carry on; a binary that fails ends the work.
void WriteOutputs(const TConversionJob& job, const TCoded& coded, TOutputFile& binary, TConversionResult& result) {
    if (auto failure = WriteCompletely(binary, job.BinaryPath, coded.Binary)) {
        result.Failures.push_back(*failure); // no listing or preview of a binary that is not there
        return;
    }
    // The binary must stay the first entry, as the commit loop at the end relies on that order to
    // hold the others back when it fails.
    std::vector<TPendingOutput> pending{{TOutputKind::Binary, job.BinaryPath, &binary, coded.Binary.size()}};

    // Declared at function level, like the two files further down, because the pending list points
    // to it until the commit loop is done. Inside the if block it would be destroyed too early.
    TOutputFile listing;
    if (job.WriteListing) {
        const std::string text = FormatAsmListing(coded.Binary, job.ListingName);
        if (!listing.Create(job.ListingPath))
            result.Failures.push_back(MakeFailure(TFailureKind::CantCreate, job.ListingPath));
        else if (auto failure = WriteCompletely(listing, job.ListingPath, AsBytes(text)))
            result.Failures.push_back(*failure);
        else
            pending.push_back({TOutputKind::Listing, job.ListingPath, &listing, text.size()});
    }
    TOutputFile header;
    // The C header is made only when a listing is waiting to be committed, so a job without a
    // listing, or one whose listing failed, gets none.
    if (job.WriteCArray && std::find_if(pending.begin(), pending.end(), [](const TPendingOutput& o) {
                               return o.Kind == TOutputKind::Listing;
                           }) != pending.end()) {
        const std::string text = FormatCArray(coded.Binary, FileNamePart(job.CArrayPath));
        if (!header.Create(job.CArrayPath))
            result.Failures.push_back(MakeFailure(TFailureKind::CantCreate, job.CArrayPath));
        else if (auto failure = WriteCompletely(header, job.CArrayPath, AsBytes(text)))
            result.Failures.push_back(*failure);
        else
            pending.push_back({TOutputKind::CArray, job.CArrayPath, &header, text.size()});
    }
    TOutputFile preview;
    if (job.WritePreview && !coded.Preview.empty()) {
        if (!preview.Create(job.PreviewPath))
            result.Failures.push_back(MakeFailure(TFailureKind::CantCreate, job.PreviewPath));
        else if (auto failure = WriteCompletely(preview, job.PreviewPath, coded.Preview))
            result.Failures.push_back(*failure);
        else
            pending.push_back({TOutputKind::Preview, job.PreviewPath, &preview, coded.Preview.size()});
    }
    // The last point at which a cancel takes effect; once the commits begin they run through.
    // Failures are cleared so that the result reads as cancelled and not as failed as well.
    if (IsCancelled(job)) {
        result.Cancelled = true;
        result.Failures.clear();
        return; // the temporaries go with their files
    }
    // Notes an output that was asked for but didn't get as far as the pending list. If all three
    // are asked for and the listing can't be created, Failures gets one entry while NotWritten
    // gets both the listing and the C header.
    const auto wanted = [&](TOutputKind kind, bool asked) {
        if (asked &&
            std::none_of(pending.begin(), pending.end(), [kind](const TPendingOutput& o) { return o.Kind == kind; }))
            result.NotWritten.push_back(kind);
    };
    wanted(TOutputKind::Listing, job.WriteListing);
    wanted(TOutputKind::CArray, job.WriteCArray);
    wanted(TOutputKind::Preview, job.WritePreview);
    // Everything is complete: put the outputs in place one after the other.
    for (const TPendingOutput& output : pending) {
        if (output.File->Commit()) {
            result.Written.push_back({output.Kind, output.Path, output.Size});
        } else {
            result.Failures.push_back(MakeFailure(TFailureKind::WriteFailed, output.Path));
            // Returning here leaves the remaining files uncommitted. A later output that fails
            // doesn't stop the loop, and what is already in place stays.
            if (output.Kind == TOutputKind::Binary) return; // the others stay with it
            result.NotWritten.push_back(output.Kind);
        }
    }
}

} // namespace

// An empty return means that the file could not be opened. Whether its header makes sense is not
// judged here but during the conversion.
std::optional<TOpenedSource> OpenJobSource(const TConversionJob& job) {
    std::unique_ptr<TFileSource> file = OpenSourceFile(job.SourcePath);
    if (!file) return std::nullopt;
    TOpenedSource source;
    source.Layout = ReadWaveHeader(*file, source.Header);
    // Ownership moves after the header has been read through the pointer; the other way round it
    // would be null.
    source.Reader = std::move(file);
    const TEntrySource entry = GetEntrySource(job.SourceName, job.SourcePath);
    source.Description = DescribeSource(entry.SourceName, entry.SourceType, source.Header, entry.SourcePath);
    return source;
}

// The caller passes a binary it has already created, except for an in-memory job. The source is
// used up: its reader may be replaced by the prepared wave and is released after a whole-file
// load, so it can't be converted a second time. Each early return discards the binary first.
TConversionResult ConvertOpenedSource(const TConversionJob& job, TOpenedSource& source, TOutputFile& binary) {
    TConversionResult result;
    result.Description = source.Description;
    // Repeated here for callers that arrive with a source they opened themselves. An in-memory job
    // writes no files, so a problem with the names doesn't stop it.
    if (std::optional<TFailure> problem = OutputNameProblem(job); problem && !job.InMemoryOnly) {
        binary.Discard();
        result.Failures.push_back(*problem);
        return result;
    }
    try {
        std::vector<std::uint8_t> prepared; // the prepared sound as a wave, when asked for
        if (job.Prepare.Enabled) {
            if (std::optional<TFailure> failure = PrepareSource(job, source, prepared)) {
                binary.Discard();
                result.Failures.push_back(*failure);
                return result;
            }
            // Preparation has replaced the description, so the copy taken at the start is out of
            // date.
            result.Description = source.Description;
        }
        // A source that fails the wave test is raw signed 8-bit data; its first
        // bytes are samples, not a width and a length.
        TWaveHeader header = source.Header;
        if (!IsWaveHeader(header)) header.FormatTag = kFormatTagRaw;
        // The tag alone doesn't decide: a file with a RIFF layout isn't treated as raw even when
        // its tag is the raw one.
        const bool rawSource = header.FormatTag == kFormatTagRaw && !source.Layout.IsRiffWave;
        // Copied before the header is handed to a loader, so that CodePcm works from the values as
        // they stood at this point.
        const TWaveHeader sourceHeader = header;

        // Called from inside the coders, which makes it the way to stop them midway. The cancel
        // test comes first, so no percentage is reported once a cancel has been seen.
        const TPercentFn progress = [&job](int percent) {
            if (IsCancelled(job)) throw TConversionCancelled{};
            if (job.Progress) job.Progress(percent);
        };
        if (CanConvertStreamed(job)) {
            TSampleBlockReader reader(*source.Reader, source.Layout, header, job.Resolution);
            if (reader.Failure() != TLoadError::None) {
                binary.Discard();
                result.Failures.push_back(
                    MakeFailure(reader.Failure() == TLoadError::NotPcm ? TFailureKind::NotPcm : TFailureKind::BadWidth,
                                job.SourcePath, header.FormatTag));
                return result;
            }
            // Turned down whatever the format, unlike in the whole-file path below, where an empty
            // source is refused for ADPCM alone.
            if (reader.Count() == 0) {
                binary.Discard();
                result.Failures.push_back(MakeFailure(TFailureKind::NoSamples, job.SourcePath));
                return result;
            }
            const TWaveHeader previewHeader = PreviewHeader(header, rawSource, job.Resolution, reader.Count());
            ConvertStreamed(job, reader, previewHeader, binary, progress, result);
            return result;
        }

        TWorkSamples samples;
        const TLoadError loaded = LoadSamples(*source.Reader, source.Layout, header, job.Resolution, samples);
        // The samples are in memory now, so the reader and what it holds are let go before the
        // coding starts.
        source.Reader.reset();
        if (loaded != TLoadError::None) {
            binary.Discard();
            result.Failures.push_back(
                MakeFailure(loaded == TLoadError::NotPcm ? TFailureKind::NotPcm : TFailureKind::BadWidth,
                            job.SourcePath, header.FormatTag));
            return result;
        }
        const std::size_t count = samples.Count(job.Resolution);
        if (job.Format == kFormatAdpcm && count == 0) {
            // The stream would have to begin with a first sample that does not exist.
            binary.Discard();
            result.Failures.push_back(MakeFailure(TFailureKind::NoSamples, job.SourcePath));
            return result;
        }

        TCoded coded = job.Format == kFormatAdpcm ? CodeAdpcm(job, samples, header, rawSource, progress)
                                                  : CodePcm(job, samples, sourceHeader, rawSource, progress);
        // Catches a cancel that came after the coder's last progress call, before any results are
        // filled in.
        if (IsCancelled(job)) throw TConversionCancelled{};
        result.Stats = coded.Stats;
        if (job.KeepSamples) {
            if (job.Resolution == 8)
                result.WorkSamples.assign(samples.Samples8.begin(), samples.Samples8.end());
            else
                result.WorkSamples.assign(samples.Samples16.begin(), samples.Samples16.end());
            result.PlayedSamples = std::move(coded.Played);
            // The header fields of a raw source are really its first samples, so the rate and
            // channel count are fixed values here.
            result.SampleRate = rawSource ? kRawSourceSampleRate : header.SampleRate;
            result.Channels = rawSource ? 1 : header.Channels;
        }
        samples = TWorkSamples{}; // its memory is not needed for writing
        // Set ahead of the in-memory return, so that such a job learns the size too.
        result.BinarySize = coded.Binary.size();
        if (job.InMemoryOnly) return result;
        WriteOutputs(job, coded, binary, result);
        // The PCM file's gauge reaches 100 once its listing is written too.
        if (job.Format == kFormatPcm && job.Resolution == 8 && result.Output(TOutputKind::Binary) && job.Progress)
            job.Progress(100);
    } catch (const TConversionCancelled&) {
        // Thrown from any depth of the coding, so the result may be half filled; it is rebuilt
        // with nothing but the description and the cancelled mark.
        binary.Discard();
        result = TConversionResult{};
        result.Description = source.Description;
        result.Cancelled = true;
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported as a failure of this source, so a caller working
        // through several can go on to the next.
        binary.Discard();
        result = TConversionResult{};
        result.Description = source.Description;
        result.Failures.push_back(MakeFailure(TFailureKind::OutOfMemory, job.SourcePath));
    }
    return result;
}

// The source is opened and the names are checked before the binary is created, so a missing source
// or an unusable name leaves no new output file behind.
TConversionResult ConvertFile(const TConversionJob& job) {
    std::optional<TOpenedSource> source = OpenJobSource(job);
    if (!source) {
        TConversionResult result;
        result.Failures.push_back(MakeFailure(TFailureKind::SourceNotFound, job.SourcePath));
        return result;
    }
    if (std::optional<TFailure> problem = OutputNameProblem(job)) {
        TConversionResult result;
        result.Description = source->Description;
        result.Failures.push_back(*problem);
        return result;
    }
    TOutputFile binary;
    if (!binary.Create(job.BinaryPath)) {
        TConversionResult result;
        result.Description = source->Description;
        result.Failures.push_back(MakeFailure(TFailureKind::CantCreate, job.BinaryPath));
        return result;
    }
    return ConvertOpenedSource(job, *source, binary);
}

// Takes the job by value, since it sets two flags that the caller's own job must not pick up.
// KeepSamples makes the work and played samples part of the result.
TConversionResult CodeInMemory(TConversionJob job) {
    job.InMemoryOnly = true;
    job.KeepSamples = true;
    std::optional<TOpenedSource> source = OpenJobSource(job);
    if (!source) {
        TConversionResult result;
        result.Failures.push_back(MakeFailure(TFailureKind::SourceNotFound, job.SourcePath));
        return result;
    }
    TOutputFile nothing; // never created: nothing is written
    return ConvertOpenedSource(job, *source, nothing);
}
