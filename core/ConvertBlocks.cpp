#include "core/ConvertBlocks.h"

#include <algorithm>

#include "base/OutputSetLock.h"
#include "base/Paths.h"
#include "core/BlockCoders.h"
#include "core/Messages.h"
#include "writers/AsmListing.h"
#include "writers/CArray.h"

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

    void Open(TConversionResult& result) {
        if (!Wanted) return;
        Ok = File.Create(Path);
        if (!Ok) result.Failures.push_back(MakeFailure(TFailureKind::CantCreate, Path));
    }
    void Write(const std::string& text, TConversionResult& result) { Write(text.data(), text.size(), result); }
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

// The listing's head holds the binary's length, known only at the end: a head
// of the same size stands in for it until then. A listing written into a
// device cannot go back, so it is held whole instead.
class TListingOutput {
public:
    TListingOutput(const TConversionJob& job, bool wanted)
        : Side(TOutputKind::Listing, job.ListingPath, wanted), Name(job.ListingName) {}
    TSideOutput Side;

    void Open(TConversionResult& result) {
        Side.Open(result);
        Held = Side.Ok && Side.File.InPlace();
        if (!Held) Side.Write(AsmListingHead(0, Name), result);
    }
    void Add(std::span<const std::uint8_t> bytes, TConversionResult& result) {
        if (!Side.Ok) return;
        const std::string text = Body.Next(bytes);
        if (Held)
            HeldText += text;
        else
            Side.Write(text, result);
    }
    void Close(std::uint64_t binarySize, TConversionResult& result) {
        if (!Side.Ok) return;
        const std::string head = AsmListingHead(static_cast<std::uint32_t>(binarySize), Name);
        if (Held) {
            Side.Write(head, result);
            Side.Write(HeldText, result);
        } else if (!Side.File.WriteAt(0, head.data(), head.size())) {
            Side.Fail(result);
        }
    }

private:
    std::string Name;
    TAsmListingBody Body;
    bool Held = false;
    std::string HeldText;
};

std::int32_t PlayedValue(std::uint8_t preview) { return static_cast<int>(preview) - 128; }
std::int32_t PlayedValue(std::int16_t preview) { return preview; }

void AppendPreview(std::vector<std::uint8_t>& out, std::uint8_t value) { out.push_back(value); }
void AppendPreview(std::vector<std::uint8_t>& out, std::int16_t value) {
    const auto u = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
}

std::size_t ReadBlock(TSampleBlockReader& samples, std::span<std::int8_t> into) { return samples.Read8(into); }
std::size_t ReadBlock(TSampleBlockReader& samples, std::span<std::int16_t> into) { return samples.Read16(into); }

template <class R, class TCoder>
void Code(const TConversionJob& job, TSampleBlockReader& samples, const TOutputHeads& heads, TCoder& coder,
          TOutputFile& binary, TConversionResult& result) {
    using TSample = typename R::TSample;
    const bool files = !job.InMemoryOnly;
    TListingOutput listing(job, files && job.WriteListing);
    TSideOutput header(TOutputKind::CArray, job.CArrayPath, files && job.WriteListing && job.WriteCArray);
    TSideOutput preview(TOutputKind::Preview, job.PreviewPath, files && job.WritePreview && job.Format == kFormatAdpcm);
    listing.Open(result);
    header.Open(result);
    preview.Open(result);
    TCArrayText array(FileNamePart(job.CArrayPath));
    header.Write(array.Head(), result);
    unsigned char head[44];
    WaveHeaderToBytes(heads.Preview, head);
    preview.Write(head, sizeof head, result);

    if (job.KeepSamples) {
        // Sized once: regrowing vectors of a long file would copy them over and over.
        result.WorkSamples.reserve(samples.Count());
        result.PlayedSamples.reserve(samples.Count());
    }
    bool binaryOk = true;
    std::uint64_t binarySize = 0;
    TSignalAccumulator error;
    std::vector<TSample> block(kBlockSamples);
    std::vector<TSample> unmatched; // work samples from the unmeasured ones on, and a few before
    std::size_t first = 0;          // the index of unmatched[0] in the file
    std::size_t measurable = 0;     // work samples read
    std::size_t measured = 0;       // samples measured so far
    std::vector<std::uint8_t> previewBytes;
    // Work samples matched with what the chip plays: the coder's own copy
    // where it holds the whole file, else those still waiting.
    const auto work = [&](std::size_t k) -> TSample {
        if constexpr (requires { coder.Work(); })
            return coder.Work()[k];
        else
            return unmatched[k - first];
    };
    const auto drain = [&] {
        const std::vector<std::uint8_t> bytes = coder.TakeBytes();
        if (files) binaryOk = binaryOk && binary.Write(bytes.data(), bytes.size());
        binarySize += bytes.size();
        // Text in pieces, so that a whole file coded at once is never held as text.
        for (std::size_t at = 0; at < bytes.size(); at += kBlockSamples) {
            const auto piece = std::span(bytes).subspan(at, std::min(kBlockSamples, bytes.size() - at));
            listing.Add(piece, result);
            if (header.Ok) header.Write(array.Next(piece), result); // no text made for nothing
        }
        const auto played = coder.TakePlayed();
        for (std::size_t at = 0; at < played.size(); at += kBlockSamples) {
            previewBytes.clear();
            for (const auto value : std::span(played).subspan(at, std::min(kBlockSamples, played.size() - at))) {
                if (preview.Ok) AppendPreview(previewBytes, value);
                if (job.KeepSamples) result.PlayedSamples.push_back(PlayedValue(value));
                if (job.MeasureError && measured < measurable) {
                    error.Add(work(measured), PlayedValue(value));
                    ++measured;
                }
            }
            preview.Write(previewBytes.data(), previewBytes.size(), result);
        }
        if (measured - first > kBlockSamples && !unmatched.empty()) {
            unmatched.erase(unmatched.begin(), unmatched.begin() + static_cast<std::ptrdiff_t>(measured - first));
            first = measured;
        }
    };
    for (;;) {
        if (IsCancelled(job)) throw TConversionCancelled{};
        const std::size_t got = ReadBlock(samples, std::span<TSample>(block));
        if (got == 0) break;
        measurable += got;
        if constexpr (!requires { coder.Work(); })
            if (job.MeasureError) unmatched.insert(unmatched.end(), block.begin(), block.begin() + got);
        if (job.KeepSamples) result.WorkSamples.insert(result.WorkSamples.end(), block.begin(), block.begin() + got);
        coder.Push(std::span<const TSample>(block.data(), got));
        drain();
    }
    coder.Finish();
    drain();
    if (IsCancelled(job)) throw TConversionCancelled{};
    result.BinarySize = binarySize;
    if (job.MeasureError) result.Stats = error.Result();
    if (samples.Delivered() != samples.Count()) {
        // The source shrank while it was read: the heads written would lie.
        result.Failures.assign(1, MakeFailure(TFailureKind::ReadFailed, job.SourcePath));
        binary.Discard();
        return;
    }
    if (!files) return;
    if (!binaryOk || !binary.Complete()) {
        binary.Discard();
        result.Failures.assign(1, MakeFailure(TFailureKind::WriteFailed, job.BinaryPath));
        return; // no listing or preview of a binary that is not there
    }
    listing.Close(binarySize, result);
    header.Write(array.Tail(), result);
    for (TSideOutput* side : {&listing.Side, &header, &preview})
        if (side->Ok && !side->File.Complete()) side->Fail(result);
    // The C header goes with its listing.
    if (header.Ok && !listing.Side.Ok) {
        header.Ok = false;
        header.File.Discard();
    }

    // Everything is complete: put the outputs in place one after the other,
    // with no other process putting outputs of the same names in between.
    const TOutputSetLock lock(job.BinaryPath);
    if (!binary.Commit()) {
        result.Failures.push_back(MakeFailure(TFailureKind::WriteFailed, job.BinaryPath));
        return; // the others stay with it
    }
    result.Written.push_back({TOutputKind::Binary, job.BinaryPath, binarySize});
    for (TSideOutput* side : {&listing.Side, &header, &preview}) {
        if (!side->Wanted) continue;
        if (side->Ok && side->File.Commit()) {
            result.Written.push_back({side->Kind, side->Path, side->Size});
            continue;
        }
        if (side->Ok) result.Failures.push_back(MakeFailure(TFailureKind::WriteFailed, side->Path));
        result.NotWritten.push_back(side->Kind);
    }
}

template <class R>
void CodeWith(const TConversionJob& job, TSampleBlockReader& samples, const TOutputHeads& heads, TOutputFile& binary,
              const TPercentFn& progress, TConversionResult& result) {
    if (job.Format == kFormatPcm) {
        TPcmCoder<R> coder(heads.NineBitPcm, samples.Count(), progress);
        Code<R>(job, samples, heads, coder, binary, result);
    } else if (job.Depth == 0) {
        TBestCoder<R> coder(samples.Count(), progress, job.Cancel);
        Code<R>(job, samples, heads, coder, binary, result);
    } else {
        TLookAheadCoder<R> coder(job.Depth, samples.Count(), progress);
        Code<R>(job, samples, heads, coder, binary, result);
    }
}

} // namespace

void ConvertBlocks(const TConversionJob& job, TSampleBlockReader& samples, const TOutputHeads& heads,
                   TOutputFile& binary, const TPercentFn& progress, TConversionResult& result) {
    if (job.Resolution == 8)
        CodeWith<TResolution8>(job, samples, heads, binary, progress, result);
    else
        CodeWith<TResolution9>(job, samples, heads, binary, progress, result);
}
