#include "codec/StreamEncoder.h"

#include <algorithm>
#include <utility>

#include "codec/Search.h"

template <class R>
TAdpcmEncoder<R>::TAdpcmEncoder(const TCodecTables& tables, int depth, std::size_t totalSamples, TProgressFn progress)
    : Tables(tables), Depth(static_cast<std::int16_t>(std::clamp(depth, 0, 0x7FFF))),
      Lookahead(static_cast<std::size_t>(Depth)),
      Total(totalSamples), Reporter(std::move(progress)) {}

template <class R> void TAdpcmEncoder<R>::Push(std::span<const TSample> samples) {
    if (Done || samples.empty()) return;
    if (Next == 0) {
        // The first sample goes into the stream whole.
        Value = R::WriteLead(samples[0], Bytes);
        Preview.push_back(R::Preview(Value));
        Next = 1;
        samples = samples.subspan(1);
    }
    if (!Held.empty()) {
        // The held samples need at most Lookahead more after them.
        const std::size_t take = std::min(samples.size(), Lookahead);
        Held.insert(Held.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(take));
        Held.erase(Held.begin(), Held.begin() + static_cast<std::ptrdiff_t>(CodeFrom(Held, false)));
        if (take == samples.size()) return;
        // Now every held sample is coded and Held is the block's first
        // Lookahead samples, which the block itself still has.
        Held.clear();
    }
    const std::size_t coded = CodeFrom(samples, false);
    Held.assign(samples.begin() + static_cast<std::ptrdiff_t>(coded), samples.end());
}

template <class R> void TAdpcmEncoder<R>::Finish() {
    if (Done) return;
    Done = true;
    if (Next == 0) return;
    CodeFrom(Held, true);
    Held.clear();
    WalkEndMarker(Tables, StepIndex, [&] { Packer.Put(kEndNibble); });
    Packer.Flush();
}

// Codes samples from the front while each has its whole look-ahead (or, when
// last, to the end); returns how many it coded.
template <class R> std::size_t TAdpcmEncoder<R>::CodeFrom(std::span<const TSample> samples, bool last) {
    // Locals: the search is an opaque call, members would be reloaded after it.
    TSample value = Value;
    std::int8_t step = StepIndex;
    const std::size_t count = samples.size();
    std::size_t k = 0;
    for (; last ? k < count : count - k > Lookahead; ++k) {
        // From the sample being coded on: the search reads no further than
        // its depth, and is cut at the span's end only when that is the source's.
        const int code = FindBestCode<R>(Tables, samples.subspan(k), value, step, Depth, 0).Code;
        // The 9-bit search only returns codes whose value stays in range.
        value = static_cast<TSample>(Reconstruct<R>(Tables, value, step, code));
        Preview.push_back(R::Preview(value));
        step = AdaptStepIndex(Tables, step, code / 2);
        Packer.Put(NibbleOf(code));
        Reporter.SendPart(Next + k + 1, Total);
    }
    Value = value;
    StepIndex = step;
    Next += k;
    return k;
}

template <class R> std::vector<std::uint8_t> TAdpcmEncoder<R>::TakeBytes() { return std::exchange(Bytes, {}); }

template <class R> std::vector<typename R::TPreview> TAdpcmEncoder<R>::TakePreview() {
    return std::exchange(Preview, {});
}

template <class R> void TAdpcmEncoder<R>::Reserve(std::size_t samples) {
    Bytes.reserve(Bytes.size() + StreamCapacity(samples + 1, R::LeadLength));
    Preview.reserve(Preview.size() + samples);
}

template class TAdpcmEncoder<TResolution8>;
template class TAdpcmEncoder<TResolution9>;
