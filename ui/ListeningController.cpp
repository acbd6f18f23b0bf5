#include "ui/ListeningController.h"

#include <QThread>
#include <algorithm>

#include "audio/WaveHeader.h"
#include "core/ConvertFile.h"
#include "core/SourceSamples.h"
#include "ui/ListeningFigures.h"
#include "ui/ListeningPanel.h"

namespace {

// The source lane holds the samples the coder sees, so it changes with what
// changes those.
bool SameSource(const TListeningRequest& a, const TListeningRequest& b) {
    return a.EntryId == b.EntryId && a.Job.SourcePath == b.Job.SourcePath && a.Job.Resolution == b.Job.Resolution &&
           a.Job.Prepare == b.Job.Prepare;
}

bool SameResult(const TListeningRequest& a, const TListeningRequest& b) {
    // The mode counts only where a search makes the stream.
    return SameSource(a, b) && a.Job.Format == b.Job.Format &&
           (a.Job.Format != kFormatAdpcm || a.Job.Mode == b.Job.Mode);
}

int FullScaleOf(int resolution) { return resolution == 8 ? 128 : 32768; }

// Changes closer together than this are one burst.
constexpr int kBurstMs = 40;
// Each percentage shown repaints the view: a few a second tell enough, and a
// result that comes sooner shows none.
constexpr int kProgressMs = 100;

} // namespace

TListeningController::TListeningController(TListeningPanel* panel, TRequestFn currentRequest, QObject* parent)
    : QObject(parent), Panel(panel), CurrentRequest(std::move(currentRequest)) {
    Debounce.setSingleShot(true);
    connect(&Debounce, &QTimer::timeout, this, [this] { Apply(CurrentRequest()); });
}

TListeningController::~TListeningController() {
    CancelCurrent();
    for (QThread* worker : Workers) {
        worker->wait();
        delete worker;
    }
}

void TListeningController::Refresh() {
    if (Paused) return;
    const bool burst = SinceRefresh.isValid() && SinceRefresh.elapsed() < kBurstMs;
    SinceRefresh.start();
    if (Debounce.isActive() && Debounce.interval() == 0) return; // due on this turn already
    Debounce.start(burst ? kBurstMs : 0);
}

void TListeningController::SetPaused(bool paused) {
    Paused = paused;
    Panel->SetPaused(paused);
    if (paused) {
        Debounce.stop();
        if (Pending) {
            CancelCurrent();
            Shown.reset();
            Pending = false;
        }
    } else {
        Refresh();
    }
}

void TListeningController::CancelCurrent() {
    if (Cancel) Cancel->store(true);
    Cancel.reset();
    ++Generation;
}

void TListeningController::Apply(const TListeningRequest& request) {
    if (Shown && SameResult(*Shown, request)) return;
    const bool newSource = !Shown || !SameSource(*Shown, request);
    const bool sameEntry = Shown && Shown->EntryId == request.EntryId;
    CancelCurrent();
    Shown = request;
    // A setting changed under the entry being heard: it plays on once recoded.
    if (sameEntry)
        Panel->HoldPlayback(newSource);
    else
        Panel->DropHeldPlayback();
    if (request.EntryId == 0) {
        Panel->Clear();
        return;
    }
    if (newSource)
        Panel->SetSource(nullptr);
    else
        Panel->ClearResult();
    Panel->SetComputing(0);
    Pending = true;
    Launch(request, newSource && !request.Job.Prepare.Enabled);
}

void TListeningController::Launch(const TListeningRequest& request, bool loadSource) {
    const std::uint64_t generation = Generation;
    Cancel = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> cancel = Cancel;
    TConversionJob job = request.Job;
    const std::uint64_t entryId = request.EntryId;
    // Posts to the window's thread; dropped when a newer request came since.
    const auto post = [this, generation](auto&& step) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, step = std::forward<decltype(step)>(step)] {
                if (generation == Generation) step();
            },
            Qt::QueuedConnection);
    };
    job.Cancel = cancel.get();
    QElapsedTimer sinceShown;
    sinceShown.start();
    job.Progress = [this, post, sinceShown](int percent) mutable {
        if (sinceShown.elapsed() < kProgressMs) return;
        sinceShown.start();
        post([this, percent] { Panel->SetComputing(percent); });
    };
    QThread* worker = QThread::create([this, job, cancel, loadSource, entryId, post]() mutable {
        (void)cancel; // keeps the flag alive while the job points at it
        if (loadSource) {
            TSourceSamples loaded = LoadSourceSamples(job.SourcePath, job.Resolution);
            if (!loaded.Failure && !loaded.Values.empty()) {
                const bool raw = !IsWaveHeader(loaded.Header);
                const int channels = raw ? 1 : std::max<int>(1, loaded.Header.Channels);
                const int rate =
                    raw ? static_cast<int>(kRawSourceSampleRate) : static_cast<int>(loaded.Header.SampleRate);
                auto source = MakeWaveSignal(std::move(loaded.Values), channels, rate, FullScaleOf(job.Resolution));
                post([this, source] {
                    if (!Panel->View()->Source()) Panel->SetSource(source);
                });
            }
        }
        if (cancel->load()) return;
        TConversionResult result = CodeInMemory(job);
        if (result.Cancelled || cancel->load()) return;
        if (result.Failed() || result.WorkSamples.empty()) {
            const QString text = result.Failures.empty() ? QStringLiteral("Nothing to play.")
                                                         : QString::fromStdString(result.Failures.front().Text);
            post([this, text] {
                Pending = false;
                Panel->SetComputing(-1);
                Panel->SetFigures(text);
            });
            return;
        }
        const int channels = std::max<int>(1, result.Channels);
        const TListeningFigures figures = ComputeListeningFigures(
            result.WorkSamples, result.PlayedSamples, result.BinarySize, static_cast<int>(result.SampleRate), channels);
        const QString text = QString::fromStdString(FormatListeningFigures(figures));
        const int scale = FullScaleOf(job.Resolution);
        auto source =
            MakeWaveSignal(std::move(result.WorkSamples), channels, static_cast<int>(result.SampleRate), scale);
        // What the chip plays may run on by the end marker's codes; the lanes
        // compare the frames both have.
        result.PlayedSamples.resize(std::min(result.PlayedSamples.size(), source->Samples.size()));
        auto played =
            MakeWaveSignal(std::move(result.PlayedSamples), channels, static_cast<int>(result.SampleRate), scale);
        const quint64 bytes = result.BinarySize;
        post([this, source, played, text, entryId, bytes] {
            Pending = false;
            auto shown = Panel->View()->Source();
            // Keep the source already shown when it is the same signal, so the view stays put.
            if (!shown || shown->Samples != source->Samples || shown->SampleRate != source->SampleRate ||
                shown->Channels != source->Channels || shown->FullScale != source->FullScale) {
                Panel->SetSource(source);
                shown = source;
            }
            Panel->SetResult(played, MakeWaveDifference(shown, played), text);
            emit ResultShown(entryId, bytes);
        });
    });
    Workers.push_back(worker);
    connect(
        worker, &QThread::finished, this,
        [this, worker] {
            worker->wait();
            Workers.erase(std::remove(Workers.begin(), Workers.end(), worker), Workers.end());
            delete worker;
        },
        Qt::QueuedConnection);
    worker->start(QThread::LowPriority);
}
