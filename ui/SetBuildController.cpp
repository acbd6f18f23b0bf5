/*
 * Runs one set build on a worker thread and brings its news back to the window's thread. Start
 * hands the set and plan to the worker, which finds the due sounds and builds them, while its
 * hooks post calls through Mail that fill Due and emit the signals. The last call posted stores
 * the outcome and runs Finished, which ends the thread. Cancel is the flag both threads share
 * while the build runs.
 */
#include "ui/SetBuildController.h"

#include <QThread>

TSetBuildController::~TSetBuildController() {
    StopAndWait();
    delete Worker;
}

void TSetBuildController::StopAndWait() {
    Stop();
    if (Worker) Worker->wait();
}

void TSetBuildController::Start(TSoundSet set, TSetPlan plan) {
    if (Worker) return;
    Cancel = false;
    Result = TSetBuildOutcome{};
    Due.clear();
    DueKnown = false;
    Sounds = plan.Sounds.size();
    Inputs = std::make_unique<TInputs>(TInputs{std::move(set), std::move(plan)});
    Worker = QThread::create([this] {
        const TSetWork work = FindSetWork(Inputs->Plan);
        const std::size_t due = work.Due.size();
        // Each due sound's share of the whole; its place in Due gives its offset.
        std::vector<std::size_t> place(Inputs->Plan.Sounds.size(), 0);
        for (std::size_t k = 0; k < due; ++k) place[work.Due[k]] = k;
        auto post = [this](std::function<void()> call) { Mail.Post(std::move(call)); };
        std::vector<std::size_t> sorted = work.Due;
        // WasUpToDate looks sounds up by binary search, so this copy is sorted; work.Due keeps its
        // own order, which place relies on.
        std::sort(sorted.begin(), sorted.end());
        post([this, sorted = std::move(sorted)]() mutable {
            Due = std::move(sorted);
            DueKnown = true;
        });
        TSetBuildHooks hooks;
        hooks.OnStart = [&](std::size_t sound, const std::string&) {
            post([this, sound] { emit SoundStarted(static_cast<int>(sound)); });
        };
        hooks.OnPercent = [&](std::size_t sound, int percent) {
            // With 4 sounds due, the third of them (place 2) at 50 percent gives (200 + 50) / 4 =
            // 62.
            const int whole = static_cast<int>((place[sound] * 100 + static_cast<std::size_t>(percent)) / std::max<std::size_t>(due, 1));
            post([this, whole] { emit Progress(whole); });
        };
        hooks.OnSoundDone = [&](std::size_t sound, const std::vector<std::string>& errors) {
            QStringList lines;
            for (const std::string& error : errors) lines << QString::fromStdString(error);
            post([this, sound, lines] { emit SoundDone(static_cast<int>(sound), lines); });
        };
        TSetBuildOutcome outcome = BuildSoundSet(Inputs->Set, Inputs->Plan, work, 0, &Cancel, hooks);
        post([this, outcome = std::move(outcome)] {
            Result = outcome;
            Finished();
        });
    });
    Worker->start();
}

void TSetBuildController::Finished() {
    Worker->wait();
    delete Worker;
    Worker = nullptr;
    // Released after the wait, since the worker reads them while it runs.
    Inputs.reset();
    emit BuildFinished();
}
