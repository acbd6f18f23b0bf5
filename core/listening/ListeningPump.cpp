#include "core/listening/ListeningPump.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/conversion/ConvertFile.h"
#include "core/messages/Messages.h"
#include "core/conversion/SourceSamples.h"

namespace {

using TClock = std::chrono::steady_clock;
// The source lane is handed on this often while it grows: each time is a
// copy of its summary so far.
constexpr auto kGrowthInterval = std::chrono::milliseconds(150);
constexpr std::size_t kBlockSamples = 1 << 16;

bool IsCancelled(const TConversionJob& job) { return job.Cancel && job.Cancel->load(std::memory_order_relaxed); }

// A source lane filled a block at a time and handed on now and then.
class TSourceLaneMaker {
public:
    // A quiet maker shows its lane once complete only.
    TSourceLaneMaker(const TListeningPumpHooks& hooks, int resolution, std::size_t samples, int channels, int rate,
                     bool asRead = false, bool quiet = false)
        : Hooks(hooks), Scratch(MakeScratchSampleStore(resolution)), Builder(channels, samples / std::max(channels, 1)),
          Quiet(quiet) {
        Lane.AsRead = asRead;
        Lane.Samples = Scratch;
        Lane.Channels = std::max(channels, 1);
        Lane.SampleRate = rate;
        Lane.TotalFrames = samples / static_cast<std::size_t>(Lane.Channels);
    }
    void Add(std::span<const std::int32_t> samples) {
        Scratch->Append(samples);
        Builder.Add(samples);
        if (Quiet || (LastShown && TClock::now() - *LastShown < kGrowthInterval)) return;
        LastShown = TClock::now();
        Show();
    }
    std::shared_ptr<const TSampleStore> Store() const { return Scratch; }
    // The source ended (perhaps early, when it was cut short while read).
    TListeningLane Finish() {
        Lane.TotalFrames = Builder.Frames();
        Show();
        return Lane;
    }

private:
    void Show() {
        Lane.Summary = Builder.Summary();
        if (Hooks.SourceGrew) Hooks.SourceGrew(Lane);
    }
    const TListeningPumpHooks& Hooks;
    std::shared_ptr<TSampleStore> Scratch;
    TWaveSummaryBuilder Builder;
    bool Quiet;
    TListeningLane Lane;
    std::optional<TClock::time_point> LastShown;
};

// Reads the source as the coder will see it; nothing when it cannot be read
// (the coding then says why).
std::optional<TListeningLane> ReadSourceLane(const TConversionJob& job, const TListeningPumpHooks& hooks) {
    TSourceSampleStream stream(job.SourcePath, job.Resolution);
    if (stream.Failure()) return std::nullopt;
    const TWaveHeader& header = stream.Header();
    const bool raw = !IsWaveHeader(header);
    const int channels = raw ? 1 : std::max<int>(1, header.Channels);
    const int rate = raw ? static_cast<int>(kRawSourceSampleRate) : static_cast<int>(header.SampleRate);
    TSourceLaneMaker maker(hooks, job.Resolution, stream.Count(), channels, rate);
    // Whole frames a block, so that a block never ends inside a frame.
    std::vector<std::int32_t> block(kBlockSamples / static_cast<std::size_t>(channels) * channels);
    for (;;) {
        if (IsCancelled(job)) return std::nullopt;
        const std::size_t got = stream.Read(block);
        if (got > 0) maker.Add(std::span(block).first(got));
        if (got < block.size()) break;
    }
    return maker.Finish();
}

// Takes the coder's blocks: what the chip plays goes to its lane, its
// difference from the source to the difference's summary and the figures.
class TLaneObserver : public TSampleObserver {
public:
    TLaneObserver(const TConversionJob& job, const TListeningLane* source, const TListeningPumpHooks& hooks)
        : Job(job), Hooks(hooks), Known(source) {}

    // A prepared file as it is read, scaled as the lanes are, to be seen
    // during the preparation.
    void Read(std::span<const float> frames, int channels, std::uint32_t rate, std::uint64_t fileFrames) override {
        if (Known || (!AsRead && fileFrames == 0)) return; // an unknown length: no lane to fill in
        if (!AsRead)
            AsRead.emplace(Hooks, Job.Resolution, static_cast<std::size_t>(fileFrames) * channels, channels,
                           static_cast<int>(rate), true);
        const double scale = Job.Resolution == 8 ? 128 : 32768;
        Scaled.resize(frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i)
            Scaled[i] = static_cast<std::int32_t>(std::clamp(std::lround(frames[i] * scale),
                                                             -static_cast<long>(scale), static_cast<long>(scale) - 1));
        AsRead->Add(Scaled);
    }

    void Begin(std::size_t samples, int channels, std::uint32_t sampleRate) override {
        channels = std::max(channels, 1);
        // The sound as read stays in view until the prepared one is complete.
        const bool asReadShown = AsRead.has_value();
        if (AsRead) AsRead->Finish();
        AsRead.reset();
        if (!Known)
            Maker.emplace(Hooks, Job.Resolution, samples, channels, static_cast<int>(sampleRate), false, asReadShown);
        Source = Known ? Known->Samples : Maker->Store();
        Limit = Known ? Known->Samples->Count() : samples;
        Chip.Samples = PlayedStore = MakeScratchSampleStore(Job.Resolution);
        Chip.Channels = channels;
        Chip.SampleRate = static_cast<int>(sampleRate);
        ChipBuilder.emplace(channels, samples / static_cast<std::size_t>(channels));
        DifferenceBuilder.emplace(channels, samples / static_cast<std::size_t>(channels));
    }
    void Work(std::span<const std::int32_t> samples) override {
        if (Maker) Maker->Add(samples);
    }
    void Played(std::span<const std::int32_t> played) override {
        played = played.first(std::min(played.size(), Limit - std::min(Limit, Count)));
        if (played.empty() || !Source) return;
        PlayedStore->Append(played);
        ChipBuilder->Add(played);
        Paired.resize(played.size());
        Source->Read(Count, Paired);
        for (std::size_t i = 0; i < played.size(); ++i) {
            Error.Add(Paired[i], played[i]);
            Paired[i] = played[i] - Paired[i];
        }
        DifferenceBuilder->Add(Paired);
        Count += played.size();
    }

    std::optional<TListeningLane> FinishSource() { return Maker ? std::optional(Maker->Finish()) : std::nullopt; }
    void Finish(TListeningOutcome& outcome) {
        if (!ChipBuilder) return;
        Chip.Summary = ChipBuilder->Summary();
        Chip.TotalFrames = Chip.Summary.Frames;
        outcome.Chip = std::move(Chip);
        outcome.Difference = DifferenceBuilder->Summary();
        outcome.Stats = Error.Result();
    }

private:
    const TConversionJob& Job;
    const TListeningPumpHooks& Hooks;
    const TListeningLane* Known;
    std::optional<TSourceLaneMaker> AsRead; // a prepared file's lane while it is prepared
    std::vector<std::int32_t> Scaled;
    std::optional<TSourceLaneMaker> Maker; // the source lane, when made from what the coder takes
    std::shared_ptr<const TSampleStore> Source;
    std::shared_ptr<TSampleStore> PlayedStore;
    std::size_t Limit = 0; // the source's samples: what the chip plays beyond them is the end marker's
    std::size_t Count = 0; // samples played so far
    TListeningLane Chip;
    std::optional<TWaveSummaryBuilder> ChipBuilder;
    std::optional<TWaveSummaryBuilder> DifferenceBuilder;
    TSignalAccumulator Error;
    std::vector<std::int32_t> Paired; // the source's samples beside those played, then their difference
};

} // namespace

TListeningOutcome RunListeningPump(const TConversionJob& job, const TListeningLane* knownSource,
                                   const TListeningPumpHooks& hooks) {
    TListeningOutcome outcome;
    // A prepared source is known only once prepared: the coder's samples make its lane.
    if (!knownSource && !job.Prepare.Enabled) {
        std::optional<TListeningLane> read = ReadSourceLane(job, hooks);
        if (IsCancelled(job)) {
            outcome.Cancelled = true;
            return outcome;
        }
        if (read) {
            outcome.Source = std::move(read);
            knownSource = &*outcome.Source;
        }
    }
    TConversionJob coding = job;
    coding.InMemoryOnly = true;
    coding.KeepSamples = false;
    coding.MeasureError = false;
    TLaneObserver observer(coding, knownSource, hooks);
    coding.Observer = &observer;
    TConversionResult result;
    if (std::optional<TOpenedSource> opened = OpenJobSource(coding)) {
        TOutputFile nothing; // never created: nothing is written
        result = ConvertOpenedSource(coding, *opened, nothing);
    } else {
        result.Failures.push_back(MakeFailure(TFailureKind::SourceNotFound, job.SourcePath));
    }
    if (result.Cancelled || IsCancelled(job)) {
        outcome.Cancelled = true;
        return outcome;
    }
    if (!knownSource) outcome.Source = observer.FinishSource();
    if (result.Failed()) {
        outcome.Failure = result.Failures.front();
        return outcome;
    }
    observer.Finish(outcome);
    outcome.BinarySize = result.BinarySize;
    return outcome;
}
