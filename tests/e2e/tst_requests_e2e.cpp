/*
 * Covers client features that reach outside the program: mail from the mail form, the server's
 * access request page fetched over plain HTTP, the request window's embedded browser, and the
 * self-update download. HOME and XDG_CONFIG_HOME point into a test home before the appserver is
 * started with "--demo-register-any". Mail is verified outside the UI: spooled polls the server's
 * spool directory, the database path plus "-posta/new", for files containing a marker. Started
 * programs and exit codes are observed through ShellRecorder and ExitInterceptor, and
 * test::screenshot saves pictures of the windows along the way.
 */
#include "clientsession.h"
#include "testhome.h"
#include "webenginemain.h"
#include "windowtest.h"

#include "client/content/dosyaindir.h"
#include "client/shell/startup.h"
#include "client/users/formistekyeni.h"
#include "client/users/kullanicikayit.h"
#include "client/users/mailform.h"
#include "platform/folders.h"
#include "platform/processexit.h"
#include "platform/testing/messagerecorder.h"
#include "platform/testing/shellrecorder.h"
#include "platform/web.h"
#include "rpc/proxy.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#ifdef DOVREK_HAVE_WEBENGINE
#include <QWebEnginePage>
#include <QWebEngineView>
#endif

using namespace dovrek;
using dovrek::test::AppServerProcess;
using dovrek::testing::MessageRecorder;
using dovrek::testing::ShellRecorder;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An unreadable or missing file gives an empty array, so it compares equal to an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Mail, the access request page and the self-update against a real server.
class TestRequestsE2e : public QObject {
    Q_OBJECT

    std::unique_ptr<AppServerProcess> server;
    test::TestHome home;

    QString spool() const { return server->databasePath() + QStringLiteral("-posta/new"); }

    // The spool's messages that carry `marker`, waiting for the delivery thread up to 15 s.
    QList<QByteArray> spooled(const QByteArray &marker)
    {
        // Each poll rebuilds the list from scratch, so the result holds only what the last poll
        // saw; the wait's return value is ignored and an empty list after the timeout is left for
        // the caller's size check.
        QList<QByteArray> found;
        (void)QTest::qWaitFor(
            [&] {
                found.clear();
                for (const QString &name : QDir(spool()).entryList(QDir::Files))
                    if (const QByteArray m = readAll(QDir(spool()).filePath(name)); m.contains(marker))
                        found << m;
                return !found.isEmpty();
            },
            15000);
        return found;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.setUp());
        prepareApplication(); // the program's look, as in the pictures
        // Set before the server starts and before any window is created.
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
        server = std::make_unique<AppServerProcess>(DOVREK_APPSERVER, QStringList{"--demo-register-any"});
        QVERIFY2(server->isListening(), server->errorOutput().constData());
    }
    void cleanup()
    {
        QVERIFY(!home.exitRequested());
        test::endOfWindowTest(30000);
    }
    void cleanupTestCase() { server.reset(); }

    // The mail form's text, with a blank, a comma, quotes and an empty line, arrives in the spool
    // as the lines typed; the account is the session's and no password is in it.
    void typedLinesReachTheSpool()
    {
        ScopedIdentitySources id(test::workstation(QStringLiteral("DEMO-BAYI")));
        MessageRecorder messages;
        TForm1 w(test::clientConfig(*server));
        QVERIFY(test::signInAndLoad(w, QStringLiteral("BAYI"), QStringLiteral("BAYI123")));
        std::unique_ptr<Tmailform> f(Tmailform::Ac(&w, w.sbilgi, w.bagc));
        f->show();
        // The timestamp keeps the subject different between runs; the mail itself is found by its
        // body, since the subject is encoded.
        const QString marker = QStringLiteral("Sipariş E2E %1").arg(QDateTime::currentMSecsSinceEpoch());
        f->baslik->setText(marker);
        const QStringList lines{QStringLiteral("İyi günler, fiyat soracaktım"), QString(), QStringLiteral("\"04E 115\" kodlu ürün"),
            QStringLiteral("Saygılar")};
        // The lines are joined with '\n' in the text box; in the spool they are expected with
        // "\r\n" endings and a trailing "\r\n".
        f->konu->setPlainText(lines.join(QLatin1Char('\n')));
        test::screenshot(f.get(), "mail-form");
        QSignalSpy sent(f.get(), &Tmailform::sent);
        f->Button2->click();
        QVERIFY(sent.wait(30000));
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Mail Gönderildi !")});
        f.reset();
        // Ac may return null, in which case the password request screenshot is skipped.
        if (std::unique_ptr<Tkullanicikayit> k{Tkullanicikayit::Ac(&w, w.sbilgi, w.bagc)}) {
            k->show();
            test::screenshot(k.get(), "password-request");
        }

        // The subject travels encoded; the body is found by its lines.
        const QByteArray expected = lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
        const QList<QByteArray> mails = spooled(expected);
        // Exactly one spooled mail must carry this body, so the same body must not already be in
        // the spool.
        QCOMPARE(mails.size(), 1);
        // The body must follow the blank line ending the headers, so it starts with the typed
        // lines.
        QVERIFY(mails[0].contains(QByteArray(QByteArray("\r\n\r\n") + expected)));
        QVERIFY(mails[0].contains(QStringLiteral("Oturum: BAYI").toUtf8()));
        // The session's user name is in the mail and its password is not.
        QVERIFY(!mails[0].contains("BAYI123"));
    }

    // The request page of an unregistered workstation: its address encoded, the id written back
    // escaped, the request stored and delivered.
    void accessRequestPage()
    {
        // The id mixes a non-ASCII letter, angle brackets, an ampersand and a space, testing
        // encoding in the address and escaping in the page.
        const QString id = QStringLiteral("YENİ <PC>&1");
        const QUrl url(requestPageAddress(QStringLiteral("http://127.0.0.1:%1/").arg(server->port()), id), QUrl::StrictMode);
        QVERIFY(url.isValid());
        // Decoding the query item must give the id back unchanged.
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded), id);
        httplib::Client http("127.0.0.1", server->port());
        // Only the fully encoded path and query are sent, since the client already holds host and
        // port.
        auto get = http.Get(url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded).toStdString());
        QVERIFY(get);
        QCOMPARE(get->status, 200);
        const QString html = QString::fromStdString(get->body);
        // The page must show the id HTML-escaped and never contain the raw tag text.
        QVERIFY(html.contains(QStringLiteral("YENİ &lt;PC&gt;&amp;1")));
        QVERIFY(!html.contains(QStringLiteral("<PC>")));

        // The id is percent-encoded here; the other fields are written already form-encoded.
        const QByteArray body = "id=" + QUrl::toPercentEncoding(id) + "&firmaadi=Yeni+Oto&yetkili=Ay%C5%9Fe&telefon=0212&aciklama=B2B+istiyoruz";
        auto post = http.Post("/formmailgonder.aspx", body.constData(), size_t(body.size()), "application/x-www-form-urlencoded");
        QVERIFY(post);
        QCOMPARE(post->status, 200);
        QVERIFY(QString::fromStdString(post->body).contains(QStringLiteral("İsteğiniz alındı")));
        const QList<QByteArray> mails = spooled("Firma Ad\xc4\xb1: Yeni Oto");
        QCOMPARE(mails.size(), 1);
        // In the mail the id appears as typed, without HTML escaping.
        QVERIFY(mails[0].contains("Bilgisayar ID: YEN\xc4\xb0 <PC>&1"));
    }

    // The request window shows the server's request page in its embedded browser.
    void requestWindowShowsThePage()
    {
#ifdef DOVREK_HAVE_WEBENGINE
        // Skips at run time when the build has the browser but it is turned off.
        if (!embeddedBrowserAvailable())
            QSKIP("the embedded browser is turned off");
        Tformistekyeni w;
        auto *view = qobject_cast<QWebEngineView *>(w.sitem);
        QVERIFY(view);
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        w.Navigate(QUrl(requestPageAddress(QStringLiteral("http://127.0.0.1:%1/").arg(server->port()), QStringLiteral("PC-42")),
            QUrl::StrictMode));
        w.show();
        // Passes if the load finished before the wait began; the last emission must report
        // success.
        QVERIFY(loaded.wait(60000) || loaded.count() > 0);
        QVERIFY(loaded.last().at(0).toBool());
        QString html;
        bool done = false;
        // toHtml delivers asynchronously, so the callback sets done and QTRY polls for it.
        view->page()->toHtml([&](const QString &h) {
            html = h;
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        QVERIFY2(html.contains(QStringLiteral("Erişim İsteği")) && html.contains(QStringLiteral("PC-42")), qPrintable(html.left(500)));
        QTest::qWait(300);
        test::screenshot(&w, "access-request");
#else
        QSKIP("built without the embedded browser");
#endif
    }

    // The server announces another version: its demo setup program comes down, is checked
    // against the published checksum and started with "/silent"; then the client ends.
    void selfUpdateFromTheServer()
    {
        ShellRecorder shell;
        MessageRecorder messages;
        ExitInterceptor exits;
        std::unique_ptr<Tdosyaindir> w(Tdosyaindir::Yeni(nullptr, 8));
        // Downloads come from the test server instead of the configured host.
        w->setDownloadHost(QStringLiteral("127.0.0.1:%1").arg(server->port()));
        QSignalSpy finished(w.get(), &Tdosyaindir::finished);
        w->show();
        QVERIFY(finished.wait(30000));
        test::screenshot(w.get(), "update-window");
        // finished's first argument must be an empty string.
        QCOMPARE(finished.first().first().toString(), QString());
        const QString target = QDir(GetDownloads()).filePath(QStringLiteral("DovrekSetup.exe"));
        // Exactly one program was started: the downloaded setup in the downloads folder with the
        // single argument "/silent".
        QCOMPARE(shell.startedPrograms().size(), 1);
        QCOMPARE(shell.startedPrograms().first().program, target);
        QCOMPARE(shell.startedPrograms().first().arguments, QStringList{QStringLiteral("/silent")});
        // The intercepted exit must have code 0.
        QCOMPARE(exits.lastCode(), std::optional<int>(0));
        // The downloaded bytes must equal the server's file under the database path plus
        // "-kurulum".
        QCOMPARE(readAll(target), readAll(server->databasePath() + QStringLiteral("-kurulum/DovrekSetup.exe")));
        QVERIFY(messages.texts().isEmpty());
    }
};

DOVREK_WEBENGINE_TEST_MAIN(TestRequestsE2e)
#include "tst_requests_e2e.moc"
