#include "codec/Encoder.h"

#include "codec/Search.h"

namespace {

// Two codes per byte, the earlier one in the low half.
class TNibblePacker {
public:
    explicit TNibblePacker(std::vector<std::uint8_t>& out) : Out(out) {}

    void Put(std::uint8_t nibble)
    {
        if (Held) {
            Out.push_back(static_cast<std::uint8_t>(nibble << 4 | HeldNibble));
            Held = false;
        } else {
            HeldNibble = nibble;
            Held = true;
        }
    }

    // A lone last nibble goes out with zero in the high half.
    void Flush()
    {
        if (Held)
            Out.push_back(HeldNibble);
        Held = false;
    }

private:
    std::vector<std::uint8_t>& Out;
    bool Held = false;
    std::uint8_t HeldNibble = 0;
};

std::uint8_t NibbleOf(int searchCode)
{
    return static_cast<std::uint8_t>(searchCode / 2 + 8 * (searchCode % 2));
}

constexpr std::uint8_t kEndNibble = 8; // magnitude 0, subtract

// Tables far from ours could keep the marker from ever reaching a row whose
// magnitude-0 level is 0; with ours it is at most 23 nibbles long.
constexpr int kMaxEndMarkerLength = 32;

// The chip stops at a subtracting magnitude-0 code that changes nothing, a code
// the search never picks (the adding one ties and comes first). Walk the
// StepIndex down with such codes until one lands on a row where it is a no-op.
template <class TPut>
void WalkEndMarker(const TCodecTables& tables, std::int8_t stepIndex, TPut put)
{
    int row = stepIndex;
    for (int n = 0; n < kMaxEndMarkerLength; ++n) {
        put();
        const int level = tables.LevelTable[row][0];
        int next = row + tables.AdaptTable[row][0];
        if (next < 0)
            next = 0;
        if (next > 31)
            next = 31;
        if (level == 0)
            return;
        row = next;
    }
}

std::size_t StreamCapacity(std::size_t sampleCount, std::size_t leadBytes)
{
    return leadBytes + (sampleCount - 1 + kMaxEndMarkerLength + 1) / 2;
}

// Reports (k + 1) * 100 / count after sample k, only when the figure moves.
class TProgressReporter {
public:
    TProgressReporter(const TProgressFn& progress, std::size_t count)
        : Progress(progress), Count(count) {}

    void SampleDone(std::size_t k)
    {
        if (!Progress)
            return;
        const int percent = static_cast<int>((static_cast<std::uint64_t>(k) + 1) * 100 / Count);
        if (percent != Last) {
            Last = percent;
            Progress(percent);
        }
    }

private:
    const TProgressFn& Progress;
    std::size_t Count;
    int Last = -1;
};

} // namespace

int EndMarkerLength(const TCodecTables& tables, std::int8_t finalStepIndex)
{
    int length = 0;
    WalkEndMarker(tables, finalStepIndex, [&] { ++length; });
    return length;
}

void EncodeAdpcm8(const TCodecTables& tables, std::span<const std::int8_t> samples, int depth,
                  std::vector<std::uint8_t>& stream, std::vector<std::uint8_t>& preview,
                  const TProgressFn& progress)
{
    stream.clear();
    preview.clear();
    if (samples.empty())
        return;
    const std::size_t count = samples.size();
    stream.reserve(StreamCapacity(count, 1));
    preview.resize(count);

    std::int8_t stepIndex = 0;
    TNibblePacker packer(stream);
    TProgressReporter reporter(progress, count);

    std::int8_t value = samples[0];
    stream.push_back(static_cast<std::uint8_t>(value));
    preview[0] = static_cast<std::uint8_t>(value + 128);
    for (std::size_t k = 1; k < count; ++k) {
        const int code = FindBestCode8(tables, samples, value, stepIndex,
                                       static_cast<std::int16_t>(depth),
                                       static_cast<std::int32_t>(k))
                             .Code;
        value = Reconstruct8(tables, value, stepIndex, code);
        preview[k] = static_cast<std::uint8_t>(value + 128);
        stepIndex = AdaptStepIndex(tables, stepIndex, code / 2);
        packer.Put(NibbleOf(code));
        reporter.SampleDone(k);
    }
    WalkEndMarker(tables, stepIndex, [&] { packer.Put(kEndNibble); });
    packer.Flush();
}

void EncodeAdpcm9(const TCodecTables& tables, std::span<const std::int16_t> samples, int depth,
                  std::vector<std::uint8_t>& stream, std::vector<std::int16_t>& preview,
                  const TProgressFn& progress)
{
    stream.clear();
    preview.clear();
    if (samples.empty())
        return;
    const std::size_t count = samples.size();
    stream.reserve(StreamCapacity(count, 2));
    preview.resize(count);

    std::int8_t stepIndex = 0;
    TNibblePacker packer(stream);
    TProgressReporter reporter(progress, count);

    stream.push_back(0x81);
    const std::int8_t first = FirstSample9(samples[0]);
    stream.push_back(static_cast<std::uint8_t>(first));
    std::int16_t value = static_cast<std::int16_t>(first * 256);
    preview[0] = value;
    for (std::size_t k = 1; k < count; ++k) {
        const int code = FindBestCode9(tables, samples, value, stepIndex,
                                       static_cast<std::int16_t>(depth),
                                       static_cast<std::int32_t>(k))
                             .Code;
        // The search only returns codes whose value stays in the 16-bit range.
        value = static_cast<std::int16_t>(Reconstruct9(tables, value, stepIndex, code));
        preview[k] = value;
        stepIndex = AdaptStepIndex(tables, stepIndex, code / 2);
        packer.Put(NibbleOf(code));
        reporter.SampleDone(k);
    }
    WalkEndMarker(tables, stepIndex, [&] { packer.Put(kEndNibble); });
    packer.Flush();
}

std::int8_t FirstSample9(std::int16_t sample)
{
    // Shift first, then halve toward zero. For negative samples this is not a
    // plain shift by 8 (-129 gives -1, -128 gives 0); the stream's first byte
    // is defined this way, so keep it.
    const int scaled = sample >> 7;
    return static_cast<std::int8_t>(scaled / 2);
}
