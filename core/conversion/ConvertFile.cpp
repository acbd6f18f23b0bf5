/*
 * Runs one conversion job from source file to result. ConvertFile opens the source, checks the
 * output name and creates the binary, while CodeInMemory skips the output and keeps the samples;
 * both then hand over to ConvertOpenedSource. That function optionally replaces the source with a
 * prepared wave, settles the header, builds the block reader and lets ConvertBlocks do the coding.
 * Failures are returned in the result, and cancellation travels as a TConversionCancelled
 * exception caught there.
 */
#include "core/conversion/ConvertFile.h"

#include <algorithm>
#include <new>
#include <span>

#include "audio/Prepare.h"
#include "audio/SampleLoader.h"
#include "codec/Progress.h"
#include "core/conversion/BlockCoders.h"
#include "core/conversion/ConvertBlocks.h"
#include "core/messages/Messages.h"
#include "core/conversion/OutputNaming.h"
#include "core/conversion/SourceSamples.h"
#include "writers/PcmFormat.h"

namespace {

// A job without a Cancel flag can't be cancelled. Relaxed order is enough because the flag guards
// no other data.
bool IsCancelled(const TConversionJob& job) { return job.Cancel && job.Cancel->load(std::memory_order_relaxed); }

// The preparation's share of a prepared file's gauge: preparing takes about
// as long as the Normal coding of what it gives (bench/README.md), so the
// first half; the coding fills the rest.
constexpr int kPrepareShare = 50;

TWaveHeader PreviewHeader(const TWaveHeader& header, bool rawSource, int resolution, std::size_t count) {
    // A raw source has no header to carry over; its preview gets a playable one.
    if (!rawSource) return header;
    // Computed in 64 bits and capped at UINT32_MAX, as the header's size field has 32 bits. 1000
    // samples take 1000 bytes at resolution 8 and 2000 at 9, where each is held in 16 bits.
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * (resolution == 8 ? 1 : 2);
    return MakeCanonicalWaveHeader(1, kRawSourceSampleRate, resolution == 8 ? 8 : 16,
                                   static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, UINT32_MAX)));
}

// Reads the source's bytes (as opened: a pipe is read once) through the
// sound-file library and prepares them; the prepared sound then stands in for
// the source as the 16-bit wave holding it. Stopped, it throws
// TConversionCancelled as the coding does.
std::optional<TFailure> PrepareSource(const TConversionJob& job, TOpenedSource& source,
                                      std::vector<std::string>& warnings, TProgressReporter& gauge) {
    const auto failed = [&](const std::string& text) {
        return TFailure{TFailureKind::PrepareFailed, job.SourcePath, text};
    };
    // Bad options are refused before any of the source is read, which matters for a pipe that can
    // be read only once.
    if (const std::optional<TPrepareOptionsProblem> problem = PrepareOptionsProblem(job.Prepare))
        return failed(CantPrepareMessage(job.SourcePath, PrepareOptionsText(*problem)));
    TPrepareControl control;
    control.Cancel = job.Cancel;
    // Preparation reports its own 0 to 100, scaled here into the first half of the gauge: 50
    // becomes 25 and 100 becomes 50.
    if (job.Progress) control.Progress = [&gauge](int percent) { gauge.Send(percent * kPrepareShare / 100); };
    if (job.Observer)
        control.Read = [observer = job.Observer](std::span<const float> frames, int channels, std::uint32_t rate,
                                                 std::uint64_t fileFrames) {
            observer->Read(frames, channels, rate, fileFrames);
        };
    TPreparedWave prepared = PrepareSoundFile(*source.Reader, job.SourcePath, job.Prepare, job.Resolution, control);
    // Cancellation must be told apart before the general failure test below, or a stopped job
    // would be reported as a failed preparation.
    if (!prepared && prepared.Error->Kind == TPrepareError::Cancelled) throw TConversionCancelled{};
    if (!prepared) return failed(PrepareFailureMessage(*prepared.Error, job.SourcePath));
    warnings = PreparedWarnings(prepared, job.SourcePath);
    // From here the reader is the prepared wave, so the layout and header must be read again from
    // it; those of the original file no longer describe the bytes.
    source.Reader = std::move(prepared.Wave);
    source.Layout = ReadWaveHeader(*source.Reader, source.Header);
    source.Description = DescribeSource(job.SourceName, "wav", source.Header, job.SourcePath);
    return std::nullopt;
}

} // namespace

// Returns nothing only when the file can't be opened. A file without a wave header still opens,
// and ConvertOpenedSource decides what to make of it.
std::optional<TOpenedSource> OpenJobSource(const TConversionJob& job) {
    std::unique_ptr<TFileSource> file = OpenSourceFile(job.SourcePath);
    if (!file) return std::nullopt;
    TOpenedSource source;
    // The flag and the header are taken through file before the move below leaves it empty.
    source.CutShort = file->CutShort();
    source.Layout = ReadWaveHeader(*file, source.Header);
    source.Reader = std::move(file);
    const TEntrySource entry = GetEntrySource(job.SourceName, job.SourcePath);
    source.Description = DescribeSource(entry.SourceName, entry.SourceType, source.Header, entry.SourcePath);
    return source;
}

// Expects binary already created unless the job is InMemoryOnly. Each early return and each catch
// discards it first, so a refused or cancelled job leaves no partial binary. The source may be
// changed: preparing swaps its reader, layout, header and description.
TConversionResult ConvertOpenedSource(const TConversionJob& job, TOpenedSource& source, TOutputFile& binary) {
    TConversionResult result;
    result.Description = source.Description;
    if (std::optional<TFailure> problem = OutputNameProblem(job); problem && !job.InMemoryOnly) {
        binary.Discard();
        result.Failures.push_back(*problem);
        return result;
    }
    // Returns a copy of the result as filled so far, so a refusal after preparation still carries
    // the description and the warnings.
    const auto refuse = [&](const TFailure& failure) {
        binary.Discard();
        result.Failures.push_back(failure);
        return result;
    };
    if (source.CutShort) return refuse(MakeFailure(TFailureKind::TooLong, job.SourcePath));
    // A prepared file's gauge: the preparation, then the coding after it.
    TProgressReporter gauge(job.Progress);
    // Both exceptions can come from deep inside the preparation or the coding, so everything that
    // reads or codes samples stays inside this block.
    try {
        if (job.Prepare.Enabled) {
            if (std::optional<TFailure> failure = PrepareSource(job, source, result.Warnings, gauge))
                return refuse(*failure);
            // Preparation described the source anew, so the copy taken at the top is out of date.
            result.Description = source.Description;
        } else if (std::optional<TFailure> failure =
                       NeedsPreparationFailure(*source.Reader, source.Header, job.SourceName, job.SourcePath)) {
            return refuse(*failure);
        }
        // A source that fails the wave test is raw signed 8-bit data; its first
        // bytes are samples, not a width and a length.
        TWaveHeader header = source.Header;
        if (!IsWaveHeader(header)) header.FormatTag = kFormatTagRaw;
        // Both tests are needed: a RIFF file whose header ends up with the raw tag is not treated
        // as headerless data and keeps its own header for the preview.
        const bool rawSource = header.FormatTag == kFormatTagRaw && !source.Layout.IsRiffWave;
        // Copied before the reader is given header, so that NineBitHeader works from the values as
        // they stood here.
        const TWaveHeader sourceHeader = header;

        const bool prepared = job.Prepare.Enabled;
        const TProgressFn progress = [&job, &gauge, prepared](int percent) {
            // Cancellation is noticed when progress is reported, and the throw unwinds the coder
            // to the catch below.
            if (IsCancelled(job)) throw TConversionCancelled{};
            // The coding's percent fills the second half after a preparation: 0 gives 50, 40 gives
            // 70 and 100 gives 100. Without preparation it is passed on as it is.
            if (prepared)
                gauge.Send(kPrepareShare + percent * (100 - kPrepareShare) / 100);
            else if (job.Progress)
                job.Progress(percent);
        };
        TSampleBlockReader reader(*source.Reader, source.Layout, header, job.Resolution);
        if (reader.Failure() != TLoadError::None)
            return refuse(LoadFailure(reader.Failure(), *source.Reader, header, job.SourcePath));
        // Only ADPCM refuses an empty source; PCM goes on with a count of 0.
        if (job.Format == TOutputFormat::Adpcm && reader.Count() == 0) {
            // The stream would have to begin with a first sample that does not exist.
            binary.Discard();
            result.Failures.push_back(MakeFailure(TFailureKind::NoSamples, job.SourcePath));
            return result;
        }
        // Headerless data has no rate or channel count of its own, so it is reported as mono at
        // kRawSourceSampleRate.
        if (job.KeepSamples) {
            result.SampleRate = rawSource ? kRawSourceSampleRate : header.SampleRate;
            result.Channels = rawSource ? 1 : header.Channels;
        }
        const TOutputHeads heads{PreviewHeader(header, rawSource, job.Resolution, reader.Count()),
                                 NineBitHeader(sourceHeader, rawSource, reader.Count())};
        ConvertBlocks(job, reader, heads, binary, progress, result);
        // The PCM file's gauge reaches 100 once its listing is written too.
        if (job.Format == TOutputFormat::Pcm && job.Resolution == 8 && result.Output(TOutputKind::Binary) && job.Progress)
            job.Progress(100);
    } catch (const TConversionCancelled&) {
        binary.Discard();
        // The result is started afresh so that no half-made samples or outputs reach the caller;
        // only the description is put back.
        result = TConversionResult{};
        result.Description = source.Description;
        result.Cancelled = true;
    } catch (const std::bad_alloc&) {
        binary.Discard();
        result = TConversionResult{};
        result.Description = source.Description;
        // This covers more than memory: the scratch store of "Best Mode" throws bad_alloc too when
        // its temporary file can't be made, written or read.
        result.Failures.push_back(MakeFailure(TFailureKind::OutOfMemory, job.SourcePath));
    }
    return result;
}

// The order keeps failures from touching the output: a missing source or a bad output name returns
// before Create is called.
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
    // Asked for before Create, so the digest is set up before a byte is written.
    if (job.KeepDigests) binary.KeepDigest();
    if (!binary.Create(job.BinaryPath())) {
        TConversionResult result;
        result.Description = source->Description;
        result.Failures.push_back(MakeFailure(TFailureKind::CantCreate, job.BinaryPath()));
        return result;
    }
    return ConvertOpenedSource(job, *source, binary);
}

// The job is taken by value, so the two flags set here don't reach the caller's copy. With
// InMemoryOnly set, a problem with the output name doesn't stop the run.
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
