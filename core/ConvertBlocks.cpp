#include "core/ConvertBlocks.h"

#include <algorithm>

#include "base/OutputSetLock.h"
#include "base/Paths.h"
#include "core/BlockCoders.h"
#include "core/Messages.h"
#include "core/OutputSink.h"
#include "core/QualityFigures.h"

namespace {

constexpr std::size_t kBlockSamples = 1 << 16;

bool IsCancelled(const TConversionJob& job) { return job.Cancel && job.Cancel->load(std::memory_order_relaxed); }

std::int32_t PlayedValue(std::uint8_t preview) { return static_cast<int>(preview) - 128; }
std::int32_t PlayedValue(std::int16_t preview) { return preview; }

std::size_t ReadBlock(TSampleBlockReader& samples, std::span<std::int8_t> into) { return samples.Read8(into); }
std::size_t ReadBlock(TSampleBlockReader& samples, std::span<std::int16_t> into) { return samples.Read16(into); }

// The pump: reads a block, codes it and hands what came out to the binary and
// to every sink; at the end puts the binary in place, then the sinks.
template <class R, class TCoder>
void Code(const TConversionJob& job, TSampleBlockReader& samples, const TOutputHeads& heads, TCoder& coder,
          TOutputFile& binary, TConversionResult& result) {
    using TSample = typename R::TSample;
    const bool files = !job.InMemoryOnly;
    std::vector<std::unique_ptr<TOutputSink>> sinks;
    if (files) sinks = MakeOutputSinks(job, heads);
    for (const auto& sink : sinks) sink->Begin(result);

    if (job.KeepSamples) {
        // Sized once: regrowing vectors of a long file would copy them over and over.
        result.WorkSamples.reserve(samples.Count());
        result.PlayedSamples.reserve(samples.Count());
    }
    bool binaryOk = true;
    std::uint64_t binarySize = 0;
    // Work samples are signed 8-bit or 16-bit values.
    TQualityAccumulator error(heads.Preview.SampleRate, sizeof(TSample) == 1 ? 128.0 : 32768.0);
    std::vector<TSample> block(kBlockSamples);
    std::vector<std::int32_t> observed; // a block as the observer takes it
    if (job.Observer) job.Observer->Begin(samples.Count(), heads.Preview.Channels, heads.Preview.SampleRate);
    std::vector<TSample> unmatched; // work samples from the unmeasured ones on, and a few before
    std::size_t first = 0;          // the index of unmatched[0] in the file
    std::size_t measurable = 0;     // work samples read
    std::size_t measured = 0;       // samples measured so far
    // Work samples matched with what the chip plays: the coder's own copy
    // where it holds the whole file, else those still waiting.
    const auto work = [&](std::size_t k) -> TSample {
        if constexpr (requires { coder.WorkAt(k); })
            return coder.WorkAt(k);
        else
            return unmatched[k - first];
    };
    // True when bytes came out: a coder may hand out its end in several pieces.
    const auto drain = [&] {
        const std::vector<std::uint8_t> bytes = coder.TakeBytes();
        if (files) binaryOk = binaryOk && binary.Write(bytes.data(), bytes.size());
        binarySize += bytes.size();
        // In pieces, so that a whole file coded at once is never held as text.
        for (std::size_t at = 0; at < bytes.size(); at += kBlockSamples) {
            const auto piece = std::span(bytes).subspan(at, std::min(kBlockSamples, bytes.size() - at));
            for (const auto& sink : sinks) sink->Add(piece, result);
        }
        const auto played = coder.TakePlayed();
        for (std::size_t at = 0; at < played.size(); at += kBlockSamples) {
            const auto piece = std::span(played).subspan(at, std::min(kBlockSamples, played.size() - at));
            for (const auto& sink : sinks) sink->AddPlayed(piece, result);
            if (job.Observer) {
                observed.resize(piece.size());
                std::transform(piece.begin(), piece.end(), observed.begin(), [](auto v) { return PlayedValue(v); });
                job.Observer->Played(observed);
            }
            for (const auto value : piece) {
                if (job.KeepSamples) result.PlayedSamples.push_back(PlayedValue(value));
                if (job.MeasureError && measured < measurable) {
                    error.Add(work(measured), PlayedValue(value));
                    ++measured;
                }
            }
        }
        if (measured - first > kBlockSamples && !unmatched.empty()) {
            unmatched.erase(unmatched.begin(), unmatched.begin() + static_cast<std::ptrdiff_t>(measured - first));
            first = measured;
        }
        return !bytes.empty();
    };
    for (;;) {
        if (IsCancelled(job)) throw TConversionCancelled{};
        const std::size_t got = ReadBlock(samples, std::span<TSample>(block));
        if (got == 0) break;
        measurable += got;
        if constexpr (!requires { coder.WorkAt(std::size_t{0}); })
            if (job.MeasureError) unmatched.insert(unmatched.end(), block.begin(), block.begin() + got);
        if (job.KeepSamples) result.WorkSamples.insert(result.WorkSamples.end(), block.begin(), block.begin() + got);
        if (job.Observer) {
            observed.assign(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
            job.Observer->Work(observed);
        }
        coder.Push(std::span<const TSample>(block.data(), got));
        drain();
    }
    coder.Finish();
    while (drain()) {
        if (IsCancelled(job)) throw TConversionCancelled{};
    }
    if (IsCancelled(job)) throw TConversionCancelled{};
    result.BinarySize = binarySize;
    if (job.MeasureError) {
        result.Quality = error.Result();
        result.Stats = result.Quality->Whole;
    }
    if (samples.Delivered() != samples.Count()) {
        // The source shrank while it was read: the heads written would lie.
        result.Failures.assign(1, MakeFailure(TFailureKind::ReadFailed, job.SourcePath));
        binary.Discard();
        return;
    }
    if (!files) return;
    if (!binaryOk || !binary.Complete()) {
        binary.Discard();
        result.Failures.assign(1, MakeFailure(TFailureKind::WriteFailed, job.BinaryPath()));
        return; // no listing or preview of a binary that is not there
    }
    for (const auto& sink : sinks) sink->End(binarySize, result);
    for (const auto& sink : sinks)
        if (const TOutputKind* companion = CompanionOf(sink->Kind))
            for (const auto& other : sinks)
                if (other->Kind == *companion && !other->Ok()) sink->Drop();

    // Everything is complete: put the outputs in place one after the other,
    // with no other process putting outputs of the same names in between.
    const TOutputSetLock lock(job.BinaryPath());
    if (!binary.Commit()) {
        result.Failures.push_back(MakeFailure(TFailureKind::WriteFailed, job.BinaryPath()));
        return; // the others stay with it
    }
    result.Written.push_back({TOutputKind::Binary, job.BinaryPath(), binarySize});
    for (const auto& sink : sinks) sink->Commit(result);
}

template <class R>
void CodeWith(const TConversionJob& job, TSampleBlockReader& samples, const TOutputHeads& heads, TOutputFile& binary,
              const TProgressFn& progress, TConversionResult& result) {
    if (job.Format == TOutputFormat::Pcm) {
        TPcmCoder<R> coder(heads.NineBitPcm, samples.Count(), progress);
        Code<R>(job, samples, heads, coder, binary, result);
    } else if (job.Mode == TCodingMode::Best) {
        TBestCoder<R> coder(samples.Count(), progress, job.Cancel, BestPagesOnDisk(), job.SearchThreads);
        Code<R>(job, samples, heads, coder, binary, result);
    } else {
        TLookAheadCoder<R> coder(LookAheadDepthOf(job.Mode), samples.Count(), progress);
        Code<R>(job, samples, heads, coder, binary, result);
    }
}

} // namespace

void ConvertBlocks(const TConversionJob& job, TSampleBlockReader& samples, const TOutputHeads& heads,
                   TOutputFile& binary, const TProgressFn& progress, TConversionResult& result) {
    if (job.Resolution == 8)
        CodeWith<TResolution8>(job, samples, heads, binary, progress, result);
    else
        CodeWith<TResolution9>(job, samples, heads, binary, progress, result);
}
