#include "ui/WorkerMail.h"

#include <utility>

TWorkerMail::~TWorkerMail() {
    // Undelivered calls are dropped under the lock, after whatever posted them.
    const std::lock_guard<std::mutex> hold(Lock);
    Calls.clear();
}

void TWorkerMail::Post(std::function<void()> call) {
    bool wake = false;
    {
        const std::lock_guard<std::mutex> hold(Lock);
        wake = Calls.empty(); // otherwise a delivery is due already
        Calls.push_back(std::move(call));
    }
    if (wake) QMetaObject::invokeMethod(this, "Deliver", Qt::QueuedConnection);
}

void TWorkerMail::Deliver() {
    std::deque<std::function<void()>> due;
    {
        const std::lock_guard<std::mutex> hold(Lock);
        due.swap(Calls);
    }
    // A call may post again: the lock is not held while calls run.
    for (std::function<void()>& call : due) call();
}
