#include "platform/async.h"

#include "platform/message.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <exception>
#include <vector>

namespace dovrek {

Q_LOGGING_CATEGORY(lcJobs, "dovrek.jobs")

namespace {

void endPending();

// Lives as long as the job's continuation may still be delivered: held by the watcher's
// connection, so it also ends when the watcher dies with its context.
struct JobToken {
    std::atomic<bool> cancelled{false};
    ~JobToken() { endPending(); }
};

struct GuardState {
    QMutex mutex;
    QWaitCondition ended;
    int running = 0; // works and free threads
    int pending = 0; // continuations neither delivered nor dropped
    std::vector<std::weak_ptr<JobToken>> tokens;
    std::atomic<bool> shuttingDown{false};
    QPointer<QObject> watcherOwner;
};

GuardState &guard()
{
    static GuardState state;
    return state;
}

void beginWork()
{
    GuardState &g = guard();
    QMutexLocker lock(&g.mutex);
    ++g.running;
}

void endWork()
{
    GuardState &g = guard();
    QMutexLocker lock(&g.mutex);
    --g.running;
    g.ended.wakeAll();
}

std::shared_ptr<JobToken> beginPending()
{
    GuardState &g = guard();
    QMutexLocker lock(&g.mutex);
    auto token = std::make_shared<JobToken>();
    std::erase_if(g.tokens, [](const std::weak_ptr<JobToken> &t) { return t.expired(); });
    g.tokens.push_back(token);
    if (g.shuttingDown)
        token->cancelled = true;
    ++g.pending;
    return token;
}

void endPending()
{
    GuardState &g = guard();
    QMutexLocker lock(&g.mutex);
    --g.pending;
    g.ended.wakeAll();
}

void runGuarded(const std::function<void()> &fn, const char *what)
{
    try {
        if (fn)
            fn();
    } catch (const std::exception &e) {
        qCWarning(lcJobs, "%s ended with an error: %s", what, e.what());
    } catch (...) {
        qCWarning(lcJobs, "%s ended with an unknown error", what);
    }
}

// A continuation is an event handler of the UI thread: what escapes it is told like any other.
void runContinuation(const std::function<void()> &fn)
{
    try {
        if (fn)
            fn();
    } catch (const std::exception &e) {
        reportUnexpectedError(e.what());
    } catch (...) {
        reportUnexpectedError(nullptr);
    }
}

// Owns the watchers of jobs started without a context; lives in the UI thread and dies with the
// application, taking the undelivered continuations with it.
QObject *watcherOwner()
{
    GuardState &g = guard();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    if (!g.watcherOwner)
        g.watcherOwner = new QObject(app);
    return g.watcherOwner;
}

} // namespace

TAwait::TAwait(std::function<void()> async)
    : FAsync(std::move(async))
{
}

void TAwait::Await(std::function<void()> continuation)
{
    Await(nullptr, std::move(continuation));
}

void TAwait::Await(QObject *context, std::function<void()> continuation)
{
    auto token = beginPending();
    beginWork();
    std::function<void()> work = FAsync;
    QFuture<void> future = QtConcurrent::run(jobPool(), [work = std::move(work)] {
        runGuarded(work, "background work");
        endWork();
    });

    QObject *owner = context;
    if (owner && owner->thread() != QThread::currentThread()) {
        qCWarning(lcJobs, "Await: context lives in another thread; continuation not tied to it");
        owner = nullptr;
    }
    if (!owner)
        owner = watcherOwner();
    auto *watcher = new QFutureWatcher<void>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
        [watcher, token, continuation = std::move(continuation)]() mutable {
            watcher->deleteLater();
            if (token && !token->cancelled.load())
                runContinuation(continuation);
            token.reset(); // delivered or dropped: no longer pending, even before the watcher is deleted
        });
    watcher->setFuture(future);
}

IAwaitPtr async(std::function<void()> work)
{
    return std::make_shared<TAwait>(std::move(work));
}

void runOnUiThread(const std::function<void()> &step)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        step();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        app,
        [&step, &error] {
            if (guard().shuttingDown)
                return;
            try {
                step();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

void startFreeThread(std::function<void()> proc)
{
    beginWork();
    QThread *thread = QThread::create([proc = std::move(proc)] {
        runGuarded(proc, "free thread");
        endWork();
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // The thread object must belong to a thread with an event loop for its deleteLater.
    if (QCoreApplication *app = QCoreApplication::instance())
        thread->moveToThread(app->thread());
    thread->start();
}

QThreadPool *jobPool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(qMax(8, QThread::idealThreadCount()));
        pool.setObjectName(QStringLiteral("dovrek jobs"));
        return true;
    }();
    Q_UNUSED(configured);
    return &pool;
}

int JobGuard::running()
{
    GuardState &g = guard();
    QMutexLocker lock(&g.mutex);
    return g.running;
}

int JobGuard::pending()
{
    GuardState &g = guard();
    QMutexLocker lock(&g.mutex);
    return g.pending;
}

namespace {
// Waits for the workers; while waiting, the UI thread keeps serving the events named.
bool waitServing(int timeoutMs, bool allEvents)
{
    QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    GuardState &g = guard();
    QCoreApplication *app = QCoreApplication::instance();
    const bool onUiThread = app && QThread::currentThread() == app->thread();
    for (;;) {
        if (onUiThread) {
            if (allEvents)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            else
                QCoreApplication::sendPostedEvents(app, QEvent::MetaCall); // unblocks waiting hand-overs
        }
        QMutexLocker lock(&g.mutex);
        if (g.running == 0 && (!allEvents || g.pending == 0))
            break;
        if (deadline.hasExpired())
            return false;
        g.ended.wait(&g.mutex, 10);
    }
    return true;
}
} // namespace

bool JobGuard::waitForIdle(int timeoutMs)
{
    return waitServing(timeoutMs, true);
}

bool JobGuard::shutdown(int timeoutMs)
{
    GuardState &g = guard();
    std::vector<std::shared_ptr<JobToken>> live; // released outside the lock: a token's end takes it
    {
        QMutexLocker lock(&g.mutex);
        g.shuttingDown = true;
        for (const auto &weak : g.tokens)
            if (auto token = weak.lock())
                live.push_back(std::move(token));
    }
    for (const auto &token : live)
        token->cancelled = true;
    live.clear();
    return waitServing(timeoutMs, false);
}

void JobGuard::reopen()
{
    guard().shuttingDown = false;
}

bool JobGuard::shuttingDown()
{
    return guard().shuttingDown;
}

} // namespace dovrek
