#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QThreadPool;

namespace dovrek {

// Background work. A job is a work and a continuation that share the caller's state through
// their captures (a shared_ptr to a small struct): the work runs on a pooled worker thread and
// must not touch widgets; the continuation runs afterwards on the thread that called Await (the
// UI thread), delivered through its event loop, so it also runs inside a modal dialog's loop.
//
//     auto st = std::make_shared<LoadState>();
//     async([st] { st->hata = load(); })->Await(this, [this, st] { finish(st->hata); });

class IAwait {
public:
    virtual ~IAwait() = default;
    // Starts the work at once and returns.
    virtual void Await(std::function<void()> continuation) = 0;
    // Same; the continuation is dropped when context is destroyed before the work ends.
    virtual void Await(QObject *context, std::function<void()> continuation) = 0;
};
using IAwaitPtr = std::shared_ptr<IAwait>;

class TAwait final : public IAwait {
public:
    explicit TAwait(std::function<void()> async);
    void Await(std::function<void()> continuation) override;
    void Await(QObject *context, std::function<void()> continuation) override;

private:
    std::function<void()> FAsync;
};

// Wraps the work; nothing runs until Await. An exception that escapes the work is logged and the
// continuation still runs: the work is expected to report failure in the shared state. One that
// escapes the continuation is told as any event handler's (reportUnexpectedError).
IAwaitPtr async(std::function<void()> work);

// Runs the step on the UI thread while the caller waits; directly when called on the UI thread
// (or when there is no application object). An exception of the step is raised again in the
// caller. Once shutdown has begun the step is skipped.
void runOnUiThread(const std::function<void()> &step);

// Runs the procedure on a thread of its own that deletes itself when done; nobody waits for it.
void startFreeThread(std::function<void()> proc);

// The pool the jobs run on; larger than the core count because jobs mostly wait on the network.
QThreadPool *jobPool();

// Keeps count of works and free threads that have not ended, so that shutdown (and a test's
// clean-up) can wait for them instead of tearing the application down under their feet.
class JobGuard {
public:
    JobGuard() = delete;

    // Works and free threads still running.
    static int running();
    // Continuations neither delivered nor dropped.
    static int pending();

    // Waits until nothing runs and every continuation has been delivered, processing the UI
    // thread's events meanwhile. Call on the UI thread. False on time-out.
    static bool waitForIdle(int timeoutMs = -1);

    // Drops every pending continuation, skips every further hand-over, and waits until nothing
    // runs. False on time-out.
    static bool shutdown(int timeoutMs = -1);

    // Lets hand-overs and continuations run again after shutdown (tests).
    static void reopen();
    static bool shuttingDown();
};

} // namespace dovrek
