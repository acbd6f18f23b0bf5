#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/conversion/ConversionJob.h"
#include "ui/WorkerMail.h"

class QThread;
class TListeningPanel;
struct TWaveSignal;

// What the listening panel is to show: an entry coded as a job. Two requests
// alike need no new computation.
struct TListeningRequest {
    std::uint64_t EntryId = 0; // 0: nothing selected
    TConversionJob Job;
};

// Feeds the listening panel on a worker thread, through the listening pump:
// the selected entry's source lane is shown as it is read, then the chip's
// lane, their difference and the figures once coded in memory with the
// current settings. A newer request cancels the computation under way.
class TListeningController : public QObject {
    Q_OBJECT
public:
    using TRequestFn = std::function<TListeningRequest()>;

    TListeningController(TListeningPanel* panel, TRequestFn currentRequest, QObject* parent = nullptr);
    ~TListeningController() override;

    // Something may have changed: look again on the loop's next turn, once
    // all that one input changed is in; changes that follow closely (a key
    // held down, a wheel turned) are looked at once they stop.
    void Refresh();
    // While paused (a run is busy) nothing new is computed, and a computation
    // under way is given up, to be made again afterwards; the panel says so.
    void SetPaused(bool paused);
    // A look is due or a computation is under way.
    bool Busy() const { return Debounce.isActive() || !Workers.empty(); }

signals:
    // The in-memory coding of the entry is shown; bytes is its binary's size.
    void ResultShown(quint64 entryId, quint64 bytes);

private:
    void Apply(const TListeningRequest& request);
    void Launch(const TListeningRequest& request, std::shared_ptr<const TWaveSignal> knownSource);
    void CancelCurrent();

    TListeningPanel* Panel;
    TRequestFn CurrentRequest;
    QTimer Debounce;
    QElapsedTimer SinceRefresh;
    bool Paused = false;
    std::optional<TListeningRequest> Shown;
    bool Pending = false; // the shown request's result is still being made
    std::uint64_t Generation = 0;
    std::shared_ptr<std::atomic<bool>> Cancel;
    std::vector<QThread*> Workers;
    TWorkerMail Mail; // the workers' lanes and results, to the window's thread
};
