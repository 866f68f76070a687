/*
 * Tests the job helpers: async runs work on a worker thread, and Await runs a continuation on the
 * UI thread, optionally tied to a context object. runOnUiThread hands a step to the UI thread and
 * blocks until it returns, and startFreeThread runs work on its own thread. JobGuard counts
 * running and pending jobs and can wait for idle or shut down. cleanup waits for all jobs, reopens
 * the guard and checks both counts are zero, so no job leaks into the next test.
 */
#include "windowtest.h"

#include "platform/async.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

using namespace dovrek;

class TestJobs : public QObject {
    Q_OBJECT

    QThread *ui() const { return QCoreApplication::instance()->thread(); }

private slots:
    void cleanup()
    {
        QVERIFY(JobGuard::waitForIdle(10000));
        // Called after every test so that a shutdown in one test does not carry over into the
        // next.
        JobGuard::reopen();
        QCOMPARE(JobGuard::running(), 0);
        QCOMPARE(JobGuard::pending(), 0);
        test::endOfWindowTest();
    }

    void workOnAWorkerContinuationOnTheUiThreadAfterIt()
    {
        struct State {
            QThread *workThread = nullptr;
            QThread *contThread = nullptr;
            bool workDoneFirst = false;
            // Written on the worker and read on the UI thread, so it is atomic; the state is
            // shared through shared_ptr because both lambdas hold it.
            std::atomic<bool> workDone{false};
        };
        auto st = std::make_shared<State>();
        bool returnedAtOnce = false;
        async([st] {
            QThread::msleep(50);
            st->workThread = QThread::currentThread();
            st->workDone = true;
        })->Await([st] {
            st->contThread = QThread::currentThread();
            st->workDoneFirst = st->workDone;
        });
        // The work sleeps 50 ms first, so right after async returns it cannot have finished.
        returnedAtOnce = !st->workDone;
        QVERIFY(returnedAtOnce);
        QTRY_VERIFY(st->contThread != nullptr);
        QVERIFY(st->workThread != ui());
        QCOMPARE(st->contThread, ui());
        QVERIFY(st->workDoneFirst);
    }

    // The sign-in's continuations run while its dialog's own loop is running.
    void continuationRunsInsideAModalLoop()
    {
        QDialog dialog;
        bool ranInModal = false;
        bool timedOut = false;
        QTimer::singleShot(5000, &dialog, [&] {
            timedOut = true;
            dialog.reject();
        });
        QTimer::singleShot(0, &dialog, [&] {
            // Await with a context object: the continuation is tied to the dialog.
            async([] { QThread::msleep(30); })->Await(&dialog, [&] {
                ranInModal = QApplication::activeModalWidget() == &dialog;
                dialog.accept();
            });
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(!timedOut);
        QVERIFY(ranInModal);
    }

    // And a job started before the dialog opened finishes inside it too.
    void continuationOfEarlierJobArrivesInLaterModalLoop()
    {
        QDialog dialog;
        bool ran = false;
        async([] { QThread::msleep(100); })->Await([&] {
            ran = true;
            // Accepts only once the dialog's loop is running; otherwise the 5 s timer rejects it
            // and the test fails.
            if (QApplication::activeModalWidget() == &dialog)
                dialog.accept();
        });
        QTimer::singleShot(5000, &dialog, &QDialog::reject);
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(ran);
    }

    void contextGoneDropsTheContinuation()
    {
        auto *context = new QObject;
        std::atomic<bool> workRan{false};
        bool continued = false;
        async([&] {
            QThread::msleep(50);
            workRan = true;
        })->Await(context, [&] { continued = true; });
        // The context is deleted while the work is still sleeping, so the work still finishes but
        // its continuation must not run.
        delete context;
        QVERIFY(JobGuard::waitForIdle(5000));
        QVERIFY(workRan);
        QVERIFY(!continued);
    }

    void escapingErrorStillDeliversTheContinuation()
    {
        bool continued = false;
        // The exception escapes the work, yet the continuation is still expected to run.
        async([] { throw std::runtime_error("kaçan hata"); })->Await([&] { continued = true; });
        QTRY_VERIFY(continued);
    }

    void jobsRunSideBySide()
    {
        QStringList order;
        async([] { QThread::msleep(300); })->Await([&] { order << "slow"; });
        async([] { QThread::msleep(10); })->Await([&] { order << "fast"; });
        QTRY_COMPARE(order.size(), 2);
        // The slow job starts first but finishes last, which shows the two jobs run in parallel.
        QCOMPARE(order, QStringList({"fast", "slow"}));
    }

    void handOverRunsOnTheUiThreadWhileTheWorkerWaits()
    {
        QThread *stepThread = nullptr;
        int afterHandOver = 0;
        bool continued = false;
        async([&] {
            int value = 0;
            // The worker blocks until the step returns, so capturing value by reference stays
            // valid.
            runOnUiThread([&] {
                stepThread = QThread::currentThread();
                value = 42;
            });
            afterHandOver = value; // the step has run when the call returns
        })->Await([&] { continued = true; });
        QTRY_VERIFY(continued);
        QCOMPARE(stepThread, ui());
        QCOMPARE(afterHandOver, 42);
    }

    void handOverOnTheUiThreadRunsDirectly()
    {
        int calls = 0;
        runOnUiThread([&] { ++calls; });
        QCOMPARE(calls, 1); // no event loop was needed
    }

    void handOverErrorReachesTheWorker()
    {
        QString caught;
        bool continued = false;
        async([&] {
            try {
                // An exception thrown in the UI-thread step is expected to come back out of
                // runOnUiThread on the worker.
                runOnUiThread([] { throw std::runtime_error("ekranda hata"); });
            } catch (const std::runtime_error &e) {
                caught = QString::fromUtf8(e.what());
            }
        })->Await([&] { continued = true; });
        QTRY_VERIFY(continued);
        QCOMPARE(caught, QStringLiteral("ekranda hata"));
    }

    void freeThreadRunsAlone()
    {
        std::atomic<QThread *> ranOn{nullptr};
        startFreeThread([&] {
            QThread::msleep(30);
            ranOn = QThread::currentThread();
        });
        // The thread sleeps 30 ms, so it is still counted right after it starts.
        QCOMPARE(JobGuard::running(), 1);
        QVERIFY(JobGuard::waitForIdle(5000));
        QVERIFY(ranOn.load() != nullptr);
        QVERIFY(ranOn.load() != ui());
    }

    void shutdownDropsContinuationsAndSkipsHandOvers()
    {
        bool continued = false;
        std::atomic<bool> stepRan{false};
        std::atomic<bool> release{false};
        async([&] {
            // Holds the worker until the releaser thread sets release, which happens while
            // shutdown blocks the UI thread.
            while (!release)
                QThread::msleep(5);
            runOnUiThread([&] { stepRan = true; });
        })->Await([&] { continued = true; });
        // Shutdown serves no timers: release the worker from a thread of our own.
        std::thread releaser([&] {
            QThread::msleep(50);
            release = true;
        });
        // Blocks up to 5000 ms; the worker's later hand-over must be skipped and its continuation
        // dropped.
        const bool ended = JobGuard::shutdown(5000);
        // Joined before the checks so the releaser thread has ended whatever the outcome.
        releaser.join();
        QVERIFY(ended);
        QVERIFY(JobGuard::waitForIdle(5000));
        QVERIFY(!continued);
        QVERIFY(!stepRan);
    }
};

QTEST_MAIN(TestJobs)
#include "tst_jobs.moc"
