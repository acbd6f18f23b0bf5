#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "codec/CodecTables.h"
#include "codec/Encoder.h"
#include "codec/Resolution.h"
#include "codec/StreamParts.h"

// The stream encoder fed in blocks, so that a long source never has to be held
// whole. Push the work samples in blocks of any size, drain the stream bytes
// and preview samples with TakeBytes/TakePreview whenever convenient, and call
// Finish once the source has ended. However the input is cut, the bytes and
// previews taken add up to what the same search gives for the whole input at once.
//
// The search for a sample looks `depth` samples ahead and is cut short at the
// source's last sample, so the last `depth` samples pushed are held back until
// more arrive or Finish says there are none.
template <class R> class TAdpcmEncoder {
public:
    using TSample = typename R::TSample;
    using TPreview = typename R::TPreview;

    // totalSamples: how many samples the whole source has; only the progress
    // percentage uses it. tables must outlive the encoder.
    TAdpcmEncoder(const TCodecTables& tables, int depth, std::size_t totalSamples, TProgressFn progress = {});
    // The packer writes into this object's own buffer.
    TAdpcmEncoder(const TAdpcmEncoder&) = delete;
    TAdpcmEncoder& operator=(const TAdpcmEncoder&) = delete;

    // Ignored after Finish.
    void Push(std::span<const TSample> samples);
    // Codes the held-back samples and closes the stream with its end marker.
    // With no sample pushed at all the stream stays empty. Calling it again
    // does nothing.
    void Finish();

    // What was produced since the last call.
    std::vector<std::uint8_t> TakeBytes();
    std::vector<TPreview> TakePreview();
    // Room for the output of this many more samples, to spare regrowth when
    // the caller knows the block sizes.
    void Reserve(std::size_t samples);

    bool Finished() const { return Done; }

private:
    std::size_t CodeFrom(std::span<const TSample> samples, bool last);

    const TCodecTables& Tables;
    std::int16_t Depth;    // as the search receives it
    std::size_t Lookahead; // samples a search reads after its own
    std::vector<std::uint8_t> Bytes;
    std::vector<TPreview> Preview;
    std::vector<TSample> Held; // pushed, not yet coded: at most Lookahead
    TNibblePacker Packer{Bytes};
    std::size_t Total; // samples of the whole source, for the percentage
    TProgressReporter Reporter;
    std::size_t Next = 0; // index of the next sample to code
    TSample Value = 0;    // the reconstructed value of the sample before it
    std::int8_t StepIndex = 0;
    bool Done = false;
};

using TAdpcmEncoder8 = TAdpcmEncoder<TResolution8>;
using TAdpcmEncoder9 = TAdpcmEncoder<TResolution9>;

extern template class TAdpcmEncoder<TResolution8>;
extern template class TAdpcmEncoder<TResolution9>;
