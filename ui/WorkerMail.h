#pragma once
#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

// Carries calls from worker threads to the thread the mail lives on (the
// window's), in the order they were posted. The calls wait in a queue under a
// std::mutex and a queued Qt call only says that mail is there: everything a
// worker did before posting is ordered by that mutex, which ThreadSanitizer
// sees. Debian's Qt is not built with it, so a hand-over made by Qt's own
// event queue or QThread::wait alone is invisible and looks raced.
class TWorkerMail : public QObject {
    Q_OBJECT
public:
    explicit TWorkerMail(QObject* parent = nullptr) : QObject(parent) {}
    ~TWorkerMail() override;

    // Any thread. Calls still waiting when the mail is destroyed are dropped.
    void Post(std::function<void()> call);

private:
    // Invoked by name, so that posting allocates nothing in our own code that
    // the uninstrumented Qt frees on the other thread.
    Q_INVOKABLE void Deliver();

    std::mutex Lock;
    std::deque<std::function<void()>> Calls;
};
