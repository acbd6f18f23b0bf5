/*
 * Codes an ADPCM job in one pass, through a template instantiated per resolution. Each block goes
 * from the reader into the encoder, whose bytes feed the binary and the listing, and whose preview
 * samples feed the preview and the error measure. The result gathers sizes and failures on the
 * way. Commits come last, the binary's first: without a binary no side output is put in place,
 * while a failed listing or preview is reported and the rest goes on.
 */
#include "core/ConvertFileStreamed.h"

#include <algorithm>

#include "codec/StreamEncoder.h"
#include "core/Messages.h"
#include "writers/AsmListing.h"

namespace {

constexpr std::size_t kBlockSamples = 1 << 16;

bool IsCancelled(const TConversionJob& job) { return job.Cancel && job.Cancel->load(std::memory_order_relaxed); }

// One output in the making beside the binary; it fails alone.
struct TSideOutput {
    TSideOutput(TOutputKind kind, std::string path, bool wanted) : Kind(kind), Path(std::move(path)), Wanted(wanted) {}
    TOutputKind Kind;
    std::string Path;
    TOutputFile File;
    bool Wanted = false;
    bool Ok = false;
    std::uint64_t Size = 0;

    // Ok stays false for an unwanted output or one that could not be created, which turns each
    // later Write into a no-op, so callers need not check first.
    void Open(TConversionResult& result) {
        if (!Wanted) return;
        Ok = File.Create(Path);
        if (!Ok) result.Failures.push_back(MakeFailure(TFailureKind::CantCreate, Path));
    }
    void Write(const void* bytes, std::size_t size, TConversionResult& result) {
        if (!Ok) return;
        Size += size;
        if (File.Write(bytes, size)) return;
        Fail(result);
    }
    void Fail(TConversionResult& result) {
        Ok = false;
        File.Discard();
        result.Failures.push_back(MakeFailure(TFailureKind::WriteFailed, Path));
    }
};

// The 8-bit preview is unsigned with its middle at 128; taking 128 off gives the signed scale of
// the work samples: 0 becomes -128 and 255 becomes 127.
std::int32_t PlayedValue(std::uint8_t preview) { return static_cast<int>(preview) - 128; }
std::int32_t PlayedValue(std::int16_t preview) { return preview; }

void AppendPreview(std::vector<std::uint8_t>& out, std::uint8_t value) { out.push_back(value); }
// Low byte first, as a WAVE file stores it: -2 is 0xFFFE and goes out as FE FF.
void AppendPreview(std::vector<std::uint8_t>& out, std::int16_t value) {
    const auto u = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
}

std::size_t ReadBlock(TSampleBlockReader& samples, std::span<std::int8_t> into) { return samples.Read8(into); }
std::size_t ReadBlock(TSampleBlockReader& samples, std::span<std::int16_t> into) { return samples.Read16(into); }

template <class R>
void Code(const TConversionJob& job, TSampleBlockReader& samples, const TWaveHeader& previewHeader, TOutputFile& binary,
          const TPercentFn& progress, TConversionResult& result) {
    using TSample = typename R::TSample;
    TSideOutput listing(TOutputKind::Listing, job.ListingPath, job.WriteListing);
    TSideOutput preview(TOutputKind::Preview, job.PreviewPath, job.WritePreview);
    listing.Open(result);
    preview.Open(result);

    // The listing's head holds the binary's length, known only at the end: a
    // head of the same size stands in for it until then. A listing written
    // into a device cannot go back, so it is held whole instead.
    const bool holdListing = listing.Ok && listing.File.InPlace();
    std::string heldListing;
    TAsmListingBody body;
    const std::string placeholder = AsmListingHead(0, job.ListingName);
    if (!holdListing) listing.Write(placeholder.data(), placeholder.size(), result);
    unsigned char head[44];
    WaveHeaderToBytes(previewHeader, head);
    preview.Write(head, sizeof head, result);

    TAdpcmEncoder<R> encoder(R::Bits == 8 ? kCodecTables8 : kCodecTables9, job.Depth, samples.Count(), progress);
    bool binaryOk = true;
    std::uint64_t binarySize = 0;
    TSignalAccumulator error;
    std::vector<TSample> block(kBlockSamples);
    std::vector<std::int32_t> unmatched; // work samples whose preview sample is still to come
    std::size_t matched = 0;
    std::vector<std::uint8_t> previewBytes;
    // Moves what the encoder has ready to the outputs. After a failed write the binary gets no
    // more bytes, yet binarySize goes on counting. The preview can lag behind the samples pushed,
    // as the coder looks ahead, so work samples wait in unmatched for their decoded partner;
    // preview samples beyond the last work sample are written but not measured.
    const auto drain = [&] {
        const std::vector<std::uint8_t> bytes = encoder.TakeBytes();
        binaryOk = binaryOk && binary.Write(bytes.data(), bytes.size());
        binarySize += bytes.size();
        if (listing.Ok) {
            const std::string text = body.Next(bytes);
            if (holdListing)
                heldListing += text;
            else
                listing.Write(text.data(), text.size(), result);
        }
        const auto played = encoder.TakePreview();
        previewBytes.clear();
        for (const auto value : played) {
            AppendPreview(previewBytes, value);
            if (job.MeasureError && matched < unmatched.size()) error.Add(unmatched[matched++], PlayedValue(value));
        }
        preview.Write(previewBytes.data(), previewBytes.size(), result);
        // Erasing the front shifts all that remains, so it waits until more than 65536 samples are
        // matched; without it the vector would grow with the source.
        if (matched > kBlockSamples) {
            unmatched.erase(unmatched.begin(), unmatched.begin() + static_cast<std::ptrdiff_t>(matched));
            matched = 0;
        }
    };
    for (;;) {
        const std::size_t got = ReadBlock(samples, std::span<TSample>(block));
        if (got == 0) break;
        if (job.MeasureError) unmatched.insert(unmatched.end(), block.begin(), block.begin() + got);
        encoder.Push(std::span<const TSample>(block.data(), got));
        drain();
    }
    // Finish ends the stream, so what the encoder still held back needs one more drain; binarySize
    // is final only after it.
    encoder.Finish();
    drain();
    // Catches a cancel that the progress callback did not act on, while nothing has been committed
    // yet.
    if (IsCancelled(job)) throw TConversionCancelled{};
    result.BinarySize = binarySize;
    if (samples.Delivered() != samples.Count()) {
        // The source shrank while it was read: the heads written would lie.
        result.Failures.assign(1, MakeFailure(TFailureKind::ReadFailed, job.SourcePath));
        binary.Discard();
        return;
    }
    // Complete is tried only when every write went through. The assign drops side failures
    // recorded so far, leaving the binary's as the only one.
    if (!binaryOk || !binary.Complete()) {
        binary.Discard();
        result.Failures.assign(1, MakeFailure(TFailureKind::WriteFailed, job.BinaryPath));
        return; // no listing or preview of a binary that is not there
    }
    if (listing.Ok) {
        const std::string text = AsmListingHead(static_cast<std::uint32_t>(binarySize), job.ListingName);
        // A held listing goes out now, head before body. Otherwise the real head overwrites the
        // placeholder, whose bytes Size already counts, so WriteAt adds nothing to it.
        if (holdListing) {
            listing.Write(text.data(), text.size(), result);
            listing.Write(heldListing.data(), heldListing.size(), result);
        } else if (!listing.File.WriteAt(0, text.data(), text.size())) {
            listing.Fail(result);
        }
    }
    // Completing both before the binary's Commit brings out a late write failure while nothing is
    // in place yet.
    for (TSideOutput* side : {&listing, &preview})
        if (side->Ok && !side->File.Complete()) side->Fail(result);
    if (job.MeasureError) result.Stats = error.Result();

    // Everything is complete: put the outputs in place one after the other.
    if (!binary.Commit()) {
        result.Failures.push_back(MakeFailure(TFailureKind::WriteFailed, job.BinaryPath));
        return; // the others stay with it
    }
    result.Written.push_back({TOutputKind::Binary, job.BinaryPath, binarySize});
    for (TSideOutput* side : {&listing, &preview}) {
        if (!side->Wanted) continue;
        if (side->Ok && side->File.Commit()) {
            result.Written.push_back({side->Kind, side->Path, side->Size});
            continue;
        }
        // A side that is no longer Ok had its failure recorded when it happened; only a failed
        // Commit is new here.
        if (side->Ok) result.Failures.push_back(MakeFailure(TFailureKind::WriteFailed, side->Path));
        result.NotWritten.push_back(side->Kind);
    }
}

} // namespace

bool CanConvertStreamed(const TConversionJob& job) {
    return job.Format == kFormatAdpcm && job.Depth > 0 && !job.KeepSamples && !job.InMemoryOnly && !job.WriteCArray;
}

void ConvertStreamed(const TConversionJob& job, TSampleBlockReader& samples, const TWaveHeader& previewHeader,
                     TOutputFile& binary, const TPercentFn& progress, TConversionResult& result) {
    if (job.Resolution == 8)
        Code<TResolution8>(job, samples, previewHeader, binary, progress, result);
    else
        Code<TResolution9>(job, samples, previewHeader, binary, progress, result);
}
