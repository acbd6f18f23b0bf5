#pragma once
#include <QObject>
#include <QStringList>
#include <atomic>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/SetBuild.h"
#include "ui/WorkerMail.h"

class QThread;

// Builds a set from the window as `build` does, on a worker thread; what the
// build reports comes back as queued signals, so the window keeps answering
// and Stop is taken at once.
class TSetBuildController : public QObject {
    Q_OBJECT
public:
    explicit TSetBuildController(QObject* parent = nullptr) : QObject(parent) {}
    ~TSetBuildController() override;

    bool IsRunning() const { return Worker != nullptr; }
    // Starts building the planned set (finding what is due first, off the
    // window's thread: it reads every source); nothing when a build is going on.
    void Start(TSoundSet set, TSetPlan plan);
    void Stop() { Cancel = true; }
    void StopAndWait();
    const TSetBuildOutcome& Outcome() const { return Result; }
    // The sound did not have to be made: the last build's outputs of it are
    // up to date (known once the build has looked, false before).
    bool WasUpToDate(std::size_t sound) const {
        return DueKnown && !std::binary_search(Due.begin(), Due.end(), sound) && sound < Sounds;
    }

signals:
    void SoundStarted(int sound);
    void Progress(int percent); // of the whole build
    void SoundDone(int sound, const QStringList& errors);
    void BuildFinished();

private:
    void Finished();

    struct TInputs {
        TSoundSet Set;
        TSetPlan Plan;
    };
    std::unique_ptr<TInputs> Inputs; // read by the worker while it runs
    TSetBuildOutcome Result;
    std::vector<std::size_t> Due; // sorted; handed over by the worker
    std::size_t Sounds = 0;
    bool DueKnown = false;
    QThread* Worker = nullptr;
    std::atomic<bool> Cancel{false};
    TWorkerMail Mail; // what the worker reports, to the window's thread
};
