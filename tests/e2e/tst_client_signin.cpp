/*
 * Signs the desktop client in against a started app server process under different workstation
 * identities and checks what follows. It covers the window a dealer, a customer without campaigns
 * and a salesperson get after the first load, plus the silent renewal of a session the server
 * expired. It also covers refused credentials, the lockout after repeated wrong passwords, and the
 * request form an unknown workstation gets. Each test sets its identity with ScopedIdentitySources
 * for its own scope, and init removes the remembered-credentials file so no test inherits
 * another's. cleanup fails the test if the client asked the process to exit.
 */
#include "windowtest.h"
#include "testhome.h"
#include "appserverprocess.h"
#include "clientsession.h"
#include "customerchoice.h"
#include "webenginemain.h"

#include "appserver/storage/db.h"
#include "client/shell/tform1.h"
#include "client/signin/girisform.h"
#include "client/users/formistekyeni.h"
#include "platform/async.h"
#include "platform/identity.h"
#include "platform/processexit.h"
#include "platform/testing/messagerecorder.h"
#include "widgets/gifresim.h"
#include "widgets/marquee.h"
#include "widgets/testing/modalanswerer.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace dovrek;
using dovrek::test::basketOf;
using dovrek::test::child;
using dovrek::test::stockOf;
using dovrek::test::AppServerProcess;
using dovrek::testing::MessageRecorder;

using dovrek::test::DialogAlone;
using dovrek::test::workstation;


// The client's start-up against a real dovrek-appserver with its demo data.
class TestClientSignIn : public QObject {
    Q_OBJECT

    std::unique_ptr<AppServerProcess> server;
    // Set up in initTestCase, and asked in cleanup whether the client requested an exit.
    dovrek::test::TestHome home;

    // Built anew on each call, so it always points at the running server.
    DeploymentConfig config() const { return dovrek::test::clientConfig(*server); }

    bool start(TForm1 &w, const QString &name, const QString &password) { return dovrek::test::signIn(w, name, password); }

private slots:
    void initTestCase()
    {
        QVERIFY(home.setUp());
        server = std::make_unique<AppServerProcess>(DOVREK_APPSERVER);
        QVERIFY2(server->isListening(), server->errorOutput().constData());
    }
    // Removes credentials remembered by an earlier test; refusedSignIns checks afterwards whether
    // the file was written again.
    void init() { QFile::remove(Tgirisform::ayarDosyasi()); }
    void cleanup()
    {
        // A test that ended with an exit request fails here, before its windows are torn down.
        QVERIFY(!home.exitRequested());
        test::endOfWindowTest(30000);
    }
    void cleanupTestCase() { server.reset(); }

    void dealerSignsInAndTheFirstLoadDressesTheWindow()
    {
        ScopedIdentitySources id(workstation(QStringLiteral("DEMO-BAYI")));
        MessageRecorder messages;
        TForm1 w(config());
        QSignalSpy loaded(&w, &TForm1::ilkYuklemeBitti);
        QVERIFY(start(w, QStringLiteral("BAYI"), QStringLiteral("BAYI123")));
        // The window is shown so the isVisible checks below are meaningful; children of a hidden
        // window always report not visible.
        w.show();
        QVERIFY(loaded.wait(30000));
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('|'))));

        QCOMPARE(child<QLabel>(&w, "kullanicilbl")->text(), QStringLiteral("BAYI"));
        QVERIFY(child<QLabel>(&w, "cariadilbl")->text().contains(QStringLiteral("ÖZ OTO")));
        QVERIFY(child<QLabel>(&w, "saticilbl")->text().contains(QStringLiteral(" Telefonu: ")));
        // This account's MusteriTipi is 3, and for it the musteritus button and the R1 action stay
        // hidden.
        QCOMPARE(w.sbilgi.MusteriTipi(), 3);
        QVERIFY(!child<QPushButton>(&w, "musteritus")->isVisible());
        QVERIFY(!child<QAction>(&w, "R1")->isVisible());
        QCOMPARE(w.sbilgi.Disip(), QStringLiteral("127.0.0.1"));

        // Badges, banners and the scrolling line from the demo data.
        QVERIFY(test::tabCaption(&w, "ssepet").endsWith(QStringLiteral("=Sepet")));
        // Each tab caption ends with its own name after the badge text.
        QVERIFY(test::tabCaption(&w, "sTabbakiyeler").endsWith(QStringLiteral("=Bakiyeler")));
        QVERIFY(test::tabCaption(&w, "sTabSheetduyuru").endsWith(QStringLiteral("=Duyurular")));
        QVERIFY(child<TMarquee>(&w, "kayanyazi")->itemCount() > 0);
        QVERIFY(child<TGifResim>(&w, "GifResim1")->holdsGif());
        QVERIFY(child<TGifResim>(&w, "RxGIFAnimator2")->height() > 0);
        QVERIFY(child<TMarquee>(&w, "RealTimeMarquee1")->isVisible());
        QVERIFY(child<QWidget>(&w, "Panel5")->height() > 40);

        // The credentials are remembered for the next start.
        Tgirisform next(nullptr, config());
        QCOMPARE(next.adi->text(), QStringLiteral("BAYI"));
        QCOMPARE(next.sifre->text(), QStringLiteral("BAYI123"));
    }

    void customerWithoutCampaignsHasNoCampaignTab()
    {
        ScopedIdentitySources id(workstation(QStringLiteral("DEMO-BAYI4")));
        TForm1 w(config());
        QSignalSpy loaded(&w, &TForm1::ilkYuklemeBitti);
        QVERIFY(start(w, QStringLiteral("BAYI4"), QStringLiteral("BAYI4123")));
        QVERIFY(loaded.wait(30000));
        QCOMPARE(w.sbilgi.MusteriTipi(), 4);
        // The campaign tab is looked up by widget, and its index in sPageControl1 must be hidden
        // for MusteriTipi 4.
        QVERIFY(!child<QTabWidget>(&w, "sPageControl1")->isTabVisible(child<QTabWidget>(&w, "sPageControl1")->indexOf(child<QWidget>(&w, "skampanyali"))));
    }

    void salespersonWorksForTheCustomerChosen()
    {
        ScopedIdentitySources id(workstation(QStringLiteral("DEMO-SATICI")));
        TForm1 w(config());
        QSignalSpy loaded(&w, &TForm1::ilkYuklemeBitti);
        // chosen is shared with the answer chooseCustomer installs for the choice made during
        // sign-in; afterwards it must hold a name equal to CariAdi.
        auto chosen = std::make_shared<QString>();
        test::chooseCustomer(2, chosen);
        QVERIFY(start(w, QStringLiteral("SATICI"), QStringLiteral("SATICI123")));
        QVERIFY(loaded.wait(30000));
        QCOMPARE(w.sbilgi.MusteriTipi(), 1);
        // One of the customers of the salesperson's representative, never their own account.
        QVERIFY(w.sbilgi.CARINO() > 0);
        QVERIFY(!chosen->isEmpty());
        QCOMPARE(w.sbilgi.CariAdi(), *chosen);
        QVERIFY(child<QLabel>(&w, "cariadilbl")->text().contains(w.sbilgi.CariAdi()));
        // isHidden is used rather than isVisible because this window is never shown.
        QVERIFY(!child<QPushButton>(&w, "musteritus")->isHidden());
    }

    // The server ends the session (idle, too old); the next call signs in again with the
    // credentials the connection holds, and the user notices nothing.
    void expiredSessionIsRenewedWithoutTheUserNoticing()
    {
        ScopedIdentitySources id(workstation(QStringLiteral("DEMO-BAYI")));
        MessageRecorder messages;
        TForm1 w(config());
        QSignalSpy loaded(&w, &TForm1::ilkYuklemeBitti);
        QVERIFY(start(w, QStringLiteral("BAYI"), QStringLiteral("BAYI123")));
        QVERIFY(loaded.wait(30000));
        // Kept to compare with the token after the session has been renewed.
        const QByteArray first = w.bagc.sessionToken();
        QVERIFY(!first.isEmpty());
        {
            // The database handle lives only in this block, so it is closed before the client's
            // next call.
            server::Db db(server->databasePath());
            // Zeroing both timestamps makes every session look older than any limit, so the server
            // ends it on its next use.
            db.execScript("UPDATE sessions SET created = 0, last_used = 0");
        }
        // This makes a server call that meets the expired session, and it must still return the
        // basket.
        basketOf(w)->SepetKapatAc();
        QVERIFY(basketOf(w)->sepet.recordCount() > 0);
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('|'))));
        QVERIFY(!w.bagc.sessionToken().isEmpty());
        // A different, non-empty token shows that a new sign-in happened instead of the old
        // session being kept.
        QVERIFY(w.bagc.sessionToken() != first);
    }

    void refusedSignIns_data()
    {
        QTest::addColumn<QString>("workstation");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        // stored tells whether the credential file must exist afterwards; only the
        // inactive-account row expects it.
        QTest::addColumn<bool>("stored");
        QTest::newRow("wrong password") << "DEMO-BAYI" << "BAYI" << "YANLIS" << false;
        QTest::newRow("someone else's workstation") << "DEMO-BAYI4" << "BAYI" << "BAYI123" << false;
        QTest::newRow("inactive account") << "DEMO-PASIF" << "PASIF" << "PASIF123" << true;
    }
    void refusedSignIns()
    {
        QFETCH(QString, workstation);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, stored);
        // Qualified with :: because the local QString workstation hides the function of the same
        // name.
        ScopedIdentitySources id(::workstation(workstation));
        MessageRecorder messages;
        // DialogAlone shows the sign-in form without a main window, and attempt submits one name
        // and password.
        DialogAlone d(config(), *server);
        d.attempt(name, password);
        // All three rows must produce exactly this one message and leave the form open.
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !")});
        QVERIFY(d.form.isVisible());
        QCOMPARE(QFile::exists(Tgirisform::ayarDosyasi()), stored);
    }

    // Password guessing at one workstation: after five wrong passwords even the right one waits,
    // and the user reads why.
    void guessingIsStoppedWithAClearMessage()
    {
        // KILIT-PC is registered for BAYI through the server's command line and must exit with
        // code 0, so the failure count starts at this workstation alone.
        QCOMPARE(server->runCommand({"--register-workstation", "KILIT-PC", "--user", "BAYI"}), 0);
        ScopedIdentitySources id(workstation(QStringLiteral("KILIT-PC")));
        MessageRecorder messages;
        DialogAlone d(config(), *server);
        for (int i = 0; i < 5; ++i)
            d.attempt(QStringLiteral("BAYI"), QStringLiteral("TAHMIN%1").arg(i));
        // Each wrong password yields one message, five in all.
        QCOMPARE(messages.count(), 5);
        // The right password after five failures is still refused; the messages it adds start at
        // index 5.
        d.attempt(QStringLiteral("BAYI"), QStringLiteral("BAYI123"));
        // The lockout message comes first, then the connection message, and nothing else.
        QCOMPARE(messages.texts().mid(5),
            (QStringList{QStringLiteral("Çok fazla başarısız giriş denemesi yapıldı. Lütfen 15 dakika sonra tekrar deneyiniz."),
                QStringLiteral("Bağlantı Kurulamadı !")}));
        QVERIFY(d.form.isVisible());
    }

    void unknownWorkstationGetsTheRequestForm()
    {
        ScopedIdentitySources id(workstation(QStringLiteral("BILINMEYEN-42")));
        // Records the exit code the client asks for instead of ending the test process.
        ExitInterceptor exits;
        QString address;
        TForm1 w(config());
        // Sign in, then close the request form that follows.
        QTimer modals;
        // The timer polls every 10 ms because FormCreate blocks inside each modal dialog, so the
        // answers have to come from the event loop.
        connect(&modals, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            // The form is filled only while its button is enabled and the name is empty, so it is
            // not filled and clicked twice while the first click is handled.
            if (auto *giris = qobject_cast<Tgirisform *>(modal); giris && giris->Button1->isEnabled()
                && giris->adi->text().isEmpty()) {
                giris->adi->setText(QStringLiteral("BAYI"));
                giris->sifre->setText(QStringLiteral("BAYI123"));
                giris->Button1->click();
            } else if (auto *form = qobject_cast<Tformistekyeni *>(modal)) {
                address = form->address().toString();
                form->accept();
            }
        });
        modals.start(10);
        // For an unknown workstation, FormCreate returns false after the request form and asks to
        // exit with code 0.
        QVERIFY(!w.FormCreate());
        QCOMPARE(exits.lastCode(), std::optional<int>(0));
        // The request address must end with carino=0, the blank user and the workstation name.
        QVERIFY2(address.endsWith(QStringLiteral("formmailgonder.aspx?carino=0&kullanici= &id=BILINMEYEN-42")),
            qPrintable(address));
    }
};

DOVREK_WEBENGINE_TEST_MAIN(TestClientSignIn)
#include "tst_client_signin.moc"
