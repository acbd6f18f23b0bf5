#include "ui/RunController.h"

#include <QThread>
#include <QTimer>
#include <algorithm>
#include <span>

TRunController::TRunController(TConversionSettings& settings, TPlaylist& playlist, TConversionHost& host,
                               TGuard guarded, QObject* parent)
    : QObject(parent), Settings(settings), Playlist(playlist), Host(host), Guarded(std::move(guarded)) {}

TRunController::~TRunController() {
    StopAndWait();
    delete Worker;
}

void TRunController::Start() {
    if (Run) return;
    Cancel = false;
    Run = std::make_unique<TConversionRun>(Settings, Playlist, Host);
    Step();
}

void TRunController::Stop() {
    if (!Run) return;
    Cancel = true;
    Run->Stop();
}

void TRunController::StopAndWait() {
    Stop();
    if (Worker) Worker->wait();
}

void TRunController::Step() {
    bool launched = false;
    Guarded([&] {
        // Selection, description and the messages of a failed entry happen
        // here, on the window's thread, one entry after the other.
        Current = Run->Next();
        if (!Current) return;
        TConversionJob& job = Current->Job;
        job.Cancel = &Cancel;
        job.MeasureError = true; // for the entry's figures in the playlist, measured as the file is coded
        job.Progress = [this](int percent) { Mail.Post([this, percent] { emit Progress(percent); }); };
        Worker = QThread::create([this] {
            TConversionResult result = ConvertOpenedSource(Current->Job, Current->Source, *Current->Binary);
            std::optional<TSignalStats> stats;
            if (result.Stats && result.Stats->Count > 0) stats = result.Stats;
            Mail.Post([this, result = std::move(result), stats] {
                Result = result;
                Stats = stats;
                Converted();
            });
        });
        Worker->start();
        launched = true;
    });
    if (!launched) End();
}

void TRunController::Converted() {
    Worker->wait();
    delete Worker;
    Worker = nullptr;
    bool goOn = false;
    Guarded([&] {
        emit EntryConverted(Current->Entry.Id, Result, Stats);
        goOn = Run->Finish(Result);
        Current.reset(); // an abandoned file's temporaries go with it
        Result = TConversionResult{};
    });
    if (goOn && !Cancel) {
        // Let the window take its turn (paint the gauge, take a click on Stop)
        // before the next entry is selected.
        QTimer::singleShot(0, this, [this] { Step(); });
    } else {
        End();
    }
}

void TRunController::End() {
    Current.reset();
    Run.reset();
    emit RunFinished();
}
