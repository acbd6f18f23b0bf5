#pragma once
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "core/run/RunConversion.h"
#include "core/conversion/SignalStats.h"
#include "ui/WorkerMail.h"

class QThread;

// Drives a run from the window: selecting, describing and reporting happen on
// the window's thread through the host, as they always did; the conversion of
// each file runs on a worker thread, so the window keeps painting and
// answering. Progress comes back as a queued signal.
class TRunController : public QObject {
    Q_OBJECT
public:
    // guarded runs a step and shows an exception that escapes it.
    using TGuard = std::function<void(const std::function<void()>&)>;

    TRunController(TConversionSettings& settings, TPlaylist& playlist, TConversionHost& host, TGuard guarded,
                   QObject* parent = nullptr);
    ~TRunController() override;

    bool IsRunning() const { return Run != nullptr; }
    // Starts a run; nothing when one is going on.
    void Start();
    // Abandons the file being converted (nothing of it is written) and starts
    // no further entry. Returns at once; RunFinished follows.
    void Stop();
    // Stop, and wait until the worker has let go of its file.
    void StopAndWait();

signals:
    void Progress(int percent);
    // One entry's conversion came back (before its messages are shown); stats
    // compare what the chip plays with the source, when the file was coded.
    void EntryConverted(quint64 id, const TConversionResult& result, const std::optional<TSignalStats>& stats);
    void RunFinished();

private:
    void Step();
    void Converted();
    void End();

    TConversionSettings& Settings;
    TPlaylist& Playlist;
    TConversionHost& Host;
    TGuard Guarded;
    std::unique_ptr<TConversionRun> Run;
    std::optional<TPreparedEntry> Current;
    TConversionResult Result;
    std::optional<TSignalStats> Stats;
    QThread* Worker = nullptr;
    std::atomic<bool> Cancel{false};
    TWorkerMail Mail; // the worker's progress and result, to the window's thread
};
