/*
 * Tests the platform seams that replace process exit, message dialogs, system sounds, URL
 * encoding, the browser lookup and shell requests. Recorders and interceptors are scoped objects
 * that take over a global hook while they live, and several tests check how they nest and restore.
 * main also serves as the child process for the exit test: when DOVREK_EXIT_CHILD is set it skips
 * the test run and calls the real terminateProcess in a fresh process.
 */
#include "platform/async.h"
#include "platform/message.h"
#include "platform/processexit.h"
#include "platform/testing/messagerecorder.h"
#include "platform/testing/shellrecorder.h"
#include "platform/web.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstdlib>

using namespace dovrek;
using dovrek::testing::MessageRecorder;

namespace {
// Run as a child by exitEndsAtOnceWithoutFlushing.
constexpr char kExitChildVariable[] = "DOVREK_EXIT_CHILD";

// Thrown by a test exit handler to carry the exit code out of terminateProcess.
struct ExitThrown {
    int code;
};

// File-scope state because the sound hook is a plain function with no captures;
// soundsGoThroughTheHook reads these.
SystemSound lastSound;
int soundCount = 0;
void recordSound(SystemSound s)
{
    lastSound = s;
    ++soundCount;
}
} // namespace

class TestPlatformSeams : public QObject {
    Q_OBJECT

private slots:
    void exitIsInterceptedAndRestored()
    {
        {
            ExitInterceptor outer;
            {
                ExitInterceptor inner;
                // Both calls are intercepted and the slot keeps running; the inner interceptor
                // counts two and keeps 3 as the last code.
                terminateProcess(0);
                terminateProcess(3);
                QCOMPARE(inner.count(), 2);
                QCOMPARE(inner.lastCode(), std::optional<int>(3));
            }
            // Only the innermost interceptor records: the outer one saw nothing while the inner
            // one existed.
            QVERIFY(!outer.requested()); // the inner one took them all
            terminateProcess(0);
            QCOMPARE(outer.lastCode(), std::optional<int>(0));
        }
        // Gone: the real exit is back (checked in a child process below).
        const ExitHandler none = setExitHandler({});
        QVERIFY(!none);
    }

    void exitHandlerMayThrowToUnwindTheCaller()
    {
        // The previous handler is kept and put back below, outside the try, so later slots do not
        // inherit the throwing handler.
        const ExitHandler previous = setExitHandler([](int code) { throw ExitThrown{code}; });
        bool after = false;
        try {
            terminateProcess(0);
            // Never reached: the throw unwinds out of terminateProcess past this line.
            after = true;
        } catch (const ExitThrown &e) {
            QCOMPARE(e.code, 0);
        }
        setExitHandler(previous);
        QVERIFY(!after);
    }

    void exitEndsAtOnceWithoutFlushing()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child runs this same binary; main sees the variable and exits with code 5.
        env.insert(kExitChildVariable, "5");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 5);
        // The child set stdout to full buffering and wrote a line without a flush, so empty output
        // shows that terminateProcess ended without flushing the C stdio buffers.
        QCOMPARE(child.readAllStandardOutput(), QByteArray()); // the buffered line never went out
    }

    void messagesAreRecordedAndAnsweredByScript()
    {
        MessageRecorder messages;
        // answerNext scripts the answer to the next message only; the second message below falls
        // back to its default button.
        messages.answerNext(mrNo);
        QCOMPARE(BenimMesaj("Programdan Çıkmak İstiyor musunuz ?", MsgDlgType::Confirmation,
                     MsgDlgBtn::Yes | MsgDlgBtn::No, MsgDlgBtn::Yes),
            int(mrNo));
        // Unscripted: the default button answers.
        QCOMPARE(BenimMesaj(kBaglantiKurulamiyor, MsgDlgType::Error, MsgDlgBtn::OK, MsgDlgBtn::OK), int(mrOk));
        // Both messages were recorded with their type, buttons and default button, whether
        // scripted or not.
        QCOMPARE(messages.count(), 2);
        const MessageRequest first = messages.messages().first();
        QCOMPARE(first.type, MsgDlgType::Confirmation);
        QCOMPARE(first.buttons, MsgDlgBtn::Yes | MsgDlgBtn::No);
        QCOMPARE(first.defaultButton, MsgDlgBtn::Yes);
        QCOMPARE(messages.last().text, QString("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));

        // From here an unscripted message gets mrCancel instead of its default button.
        messages.setFallbackAnswer(mrCancel);
        QCOMPARE(BenimMesaj("x", MsgDlgType::Warning, MsgDlgBtn::OK | MsgDlgBtn::Cancel, MsgDlgBtn::OK), int(mrCancel));
    }

    void recordersStackAndRestore()
    {
        // Before any recorder exists there is no presenter.
        QVERIFY(!messagePresenter());
        {
            MessageRecorder outer;
            {
                MessageRecorder inner;
                BenimMesaj("iç", MsgDlgType::Information, MsgDlgBtn::OK, MsgDlgBtn::OK);
                QCOMPARE(inner.count(), 1);
            }
            // Destroying the inner recorder puts the outer one back, and the outer one counted
            // nothing meanwhile.
            QCOMPARE(messagePresenter(), &outer);
            QCOMPARE(outer.count(), 0);
        }
        QVERIFY(!messagePresenter());
    }

    void withoutPresenterTheDefaultButtonAnswers()
    {
        // With no presenter the default button answers; a default that is not among the buttons
        // (OK with Yes and No) gives mrNone.
        QCOMPARE(BenimMesaj("x", MsgDlgType::Confirmation, MsgDlgBtn::Yes | MsgDlgBtn::No, MsgDlgBtn::No), int(mrNo));
        QCOMPARE(BenimMesaj("x", MsgDlgType::Confirmation, MsgDlgBtn::Yes | MsgDlgBtn::No, MsgDlgBtn::OK), int(mrNone));
    }

    // A worker's message is shown on the UI thread while the worker waits for the answer.
    void workerMessageIsHandedToTheUiThread()
    {
        MessageRecorder messages;
        messages.answerNext(mrRetry);
        QThread *presentedOn = nullptr;
        // The callback runs where the request is presented, so it records that thread.
        messages.onMessage([&](const MessageRequest &) { presentedOn = QThread::currentThread(); });

        // Atomic because the worker writes it while the test thread polls it.
        std::atomic<int> answer{-1};
        std::unique_ptr<QThread> worker(QThread::create([&] {
            answer = BenimMesaj("tekrar?", MsgDlgType::Error, MsgDlgBtn::Retry | MsgDlgBtn::Cancel, MsgDlgBtn::Retry);
        }));
        worker->start();
        // QTRY_COMPARE processes events while polling, which lets the main thread present the
        // worker's request; the answer is awaited here before worker->wait blocks without
        // processing events.
        QTRY_COMPARE(answer.load(), int(mrRetry));
        QVERIFY(worker->wait(5000));
        // The recorder saw the request on the application's main thread, not on the worker.
        QCOMPARE(presentedOn, QCoreApplication::instance()->thread());
    }

    void soundsGoThroughTheHook()
    {
        // With no hook installed the sound is dropped, and soundCount stays at zero.
        playSound(SystemSound::Hand); // no hook: silent, no crash
        const SoundHook previous = setSoundHook(recordSound);
        playSound(SystemSound::Question);
        QCOMPARE(soundCount, 1);
        QCOMPARE(lastSound, SystemSound::Question);
        // After the previous hook is put back, the recorder is no longer called and the count
        // stays 1.
        setSoundHook(previous);
        playSound(SystemSound::Hand);
        QCOMPARE(soundCount, 1);
    }

    void escapeButton_data()
    {
        QTest::addColumn<MsgDlgButtons>("buttons");
        QTest::addColumn<int>("escape"); // -1: none
        // Expected rule: Cancel if present, else No, else OK; Abort, Retry and Ignore give no
        // escape button, written as -1.
        QTest::newRow("yes no cancel") << (MsgDlgBtn::Yes | MsgDlgBtn::No | MsgDlgBtn::Cancel) << int(MsgDlgBtn::Cancel);
        QTest::newRow("yes no") << (MsgDlgBtn::Yes | MsgDlgBtn::No) << int(MsgDlgBtn::No);
        QTest::newRow("ok only") << MsgDlgButtons(MsgDlgBtn::OK) << int(MsgDlgBtn::OK);
        QTest::newRow("abort retry ignore") << (MsgDlgBtn::Abort | MsgDlgBtn::Retry | MsgDlgBtn::Ignore) << -1;
    }
    void escapeButton()
    {
        QFETCH(MsgDlgButtons, buttons);
        QFETCH(int, escape);
        const auto b = escapeButtonOf(buttons);
        QCOMPARE(b ? int(*b) : -1, escape);
    }

    void urlEncoding_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain stays") << "http://www.dovrek.com.tr/" << "http://www.dovrek.com.tr/";
        // Non-ASCII letters and blanks are percent-encoded as UTF-8 while '&', '=', ',' and '.'
        // stay as query separators; in the following rows a literal '%' becomes %25, '+' and '='
        // inside a value are encoded, the fragment is encoded, the user part and port are left
        // alone and text without a scheme is treated as a path with a query.
        QTest::newRow("card page query")
            << "http://dovrek.local:8080//morkelkart.html?carino=1042&sube=MERKEZ&firmasi=ŞEN OTO & YEDEK PARÇA LTD.&bakiye=1.234,50"
            << "http://dovrek.local:8080//morkelkart.html?carino=1042&sube=MERKEZ&firmasi=%C5%9EEN%20OTO%20&%20YEDEK%20PAR%C3%87A%20LTD.&bakiye=1.234,50";
        QTest::newRow("path and document") << "https://h/belgeler/yıl sonu/özet 100%.pdf"
                                           << "https://h/belgeler/y%C4%B1l%20sonu/%C3%B6zet%20100%25.pdf";
        QTest::newRow("query keeps its separators") << "http://h/a.aspx?x=1&y=&z" << "http://h/a.aspx?x=1&y=&z";
        QTest::newRow("plus and reserved in values") << "http://h/f?q=a+b=c#böl üm"
                                                     << "http://h/f?q=a%2Bb%3Dc#b%C3%B6l%20%C3%BCm";
        QTest::newRow("user and port stay") << "http://ali:şifre@h:9090" << "http://ali:şifre@h:9090";
        QTest::newRow("no scheme is a path") << "formmailgonder.aspx?kullanici= &id=AA-BB"
                                             << "formmailgonder.aspx?kullanici=%20&id=AA-BB";
        QTest::newRow("empty") << "" << "";
    }
    void urlEncoding()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QCOMPARE(WebyoluVer(address), expected);
    }

    void browserLookup()
    {
#ifdef DOVREK_HAVE_WEBENGINE
        // With the web engine built in, setting DOVREK_NO_WEBENGINE must switch the embedded
        // browser off, and unsetting it gives it back for later slots.
        QVERIFY(embeddedBrowserAvailable());
        qputenv("DOVREK_NO_WEBENGINE", "1"); // the system's browser instead
        QVERIFY(!embeddedBrowserAvailable());
        qunsetenv("DOVREK_NO_WEBENGINE");
#else
        QVERIFY(!embeddedBrowserAvailable()); // this build has no web engine
#endif
        QTemporaryDir first, second;
        const QStringList paths{first.path(), second.path()};
        // Empty folders give an empty path.
        QCOMPARE(ChromeYoluVer(paths), QString());

        // A failing QVERIFY here returns from the lambda only, not from the slot.
        auto makeExecutable = [](const QString &path) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
            f.close();
            // The owner's execute bit makes the file count as a runnable program.
            QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
        };
        makeExecutable(second.filePath("xdg-open"));
        // Each step adds a program and shows the order of preference: the opener alone is found, a
        // browser beats the opener, and x-www-browser in the first folder beats both.
        QCOMPARE(ChromeYoluVer(paths), second.filePath("xdg-open"));
        makeExecutable(second.filePath("firefox"));
        QCOMPARE(ChromeYoluVer(paths), second.filePath("firefox")); // a browser before the opener
        makeExecutable(first.filePath("x-www-browser"));
        QCOMPARE(ChromeYoluVer(paths), first.filePath("x-www-browser")); // the user's choice first
    }

    void shellRequestsCanBeRecorded()
    {
        // While the ShellRecorder lives, requests are recorded and each call returns true; the
        // document is recorded as a file URL among openedUrls.
        dovrek::testing::ShellRecorder shell;
        QVERIFY(openUrl(QUrl("http://www.dovrek.com.tr/")));
        QVERIFY(openDocument("/tmp/rapor1.pdf"));
        QVERIFY(startProgram("/usr/bin/firefox", {"http://h/x"}));
        QCOMPARE(shell.openedUrls(), (QList<QUrl>{QUrl("http://www.dovrek.com.tr/"), QUrl::fromLocalFile("/tmp/rapor1.pdf")}));
        QCOMPARE(shell.startedPrograms().size(), 1);
        QCOMPARE(shell.startedPrograms().first().arguments, QStringList{"http://h/x"});
    }
};

int main(int argc, char **argv)
{
    if (const QByteArray code = qgetenv(kExitChildVariable); !code.isEmpty()) {
        // Full buffering with a 4096-byte buffer keeps the short line in memory until a flush.
        std::setvbuf(stdout, nullptr, _IOFBF, 4096);
        std::fputs("still buffered\n", stdout);
        dovrek::terminateProcess(code.toInt());
        // Reached only if terminateProcess returned; the parent expects code 5 instead.
        return 99;
    }
    // A hand-written main rather than a QTest macro, so the child branch runs before any
    // application or test object exists.
    QCoreApplication app(argc, argv);
    TestPlatformSeams test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platform_seams.moc"
