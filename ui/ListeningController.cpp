#include "ui/ListeningController.h"

#include <QThread>
#include <algorithm>
#include <functional>

#include "core/listening/ListeningPump.h"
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
           (a.Job.Format != TOutputFormat::Adpcm || a.Job.Mode == b.Job.Mode);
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
    // The source lane is read again only when it changed or was not read to
    // its end; a prepared file's sound as read is not what the chip is
    // compared with.
    std::shared_ptr<const TWaveSignal> known = newSource ? nullptr : Panel->View()->Source();
    Launch(request, known && known->Complete() && !known->AsRead ? known : nullptr);
}

void TListeningController::Launch(const TListeningRequest& request, std::shared_ptr<const TWaveSignal> knownSource) {
    const std::uint64_t generation = Generation;
    Cancel = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> cancel = Cancel;
    TConversionJob job = request.Job;
    const std::uint64_t entryId = request.EntryId;
    // Posts to the window's thread; dropped when a newer request came since.
    const auto post = [this, generation](std::function<void()> step) {
        Mail.Post([this, generation, step = std::move(step)] {
            if (generation == Generation) step();
        });
    };
    job.Cancel = cancel.get();
    QElapsedTimer sinceShown;
    sinceShown.start();
    job.Progress = [this, post, sinceShown](int percent) mutable {
        if (sinceShown.elapsed() < kProgressMs) return;
        sinceShown.start();
        post([this, percent] { Panel->SetComputing(percent); });
    };
    QThread* worker = QThread::create([this, job, cancel, knownSource, entryId, post]() mutable {
        (void)cancel; // keeps the flag alive while the job points at it
        const int scale = FullScaleOf(job.Resolution);
        std::optional<TListeningLane> known;
        if (knownSource)
            known = TListeningLane{knownSource->Samples, knownSource->Summary, knownSource->TotalFrames,
                                   knownSource->Channels, knownSource->SampleRate};
        TListeningPumpHooks hooks;
        hooks.SourceGrew = [this, post, scale](const TListeningLane& lane) {
            auto source = MakeWaveSignal(lane, scale);
            post([this, source] { Panel->GrowSource(source); });
        };
        TListeningOutcome outcome = RunListeningPump(job, known ? &*known : nullptr, hooks);
        if (outcome.Cancelled || cancel->load()) return;
        if (outcome.Failure || outcome.Chip.Summary.Frames == 0) {
            const QString text = outcome.Failure ? QString::fromStdString(outcome.Failure->Text)
                                                 : QStringLiteral("Nothing to play.");
            post([this, text] {
                Pending = false;
                Panel->SetComputing(-1);
                Panel->SetFigures(text);
            });
            return;
        }
        auto source = outcome.Source ? MakeWaveSignal(std::move(*outcome.Source), scale) : knownSource;
        auto played = MakeWaveSignal(std::move(outcome.Chip), scale);
        auto difference = MakeWaveDifference(source, played, &outcome.Difference);
        const TListeningFigures figures =
            ListeningFiguresOf(outcome.Stats, outcome.BinarySize, source->Frames(), source->SampleRate);
        const QString text = QString::fromStdString(FormatListeningFigures(figures));
        const quint64 bytes = outcome.BinarySize;
        post([this, source, played, difference, text, entryId, bytes] {
            Pending = false;
            if (Panel->View()->Source() != source) Panel->GrowSource(source);
            Panel->SetResult(played, difference, text);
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
