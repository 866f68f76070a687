/*
 * Drives the sign-in dialog Tgirisform against a scripted FakeServer and a fake external-address
 * service, checking what it shows, stores and sends. init builds fresh fakes for each test, points
 * the shared Connection bagc at the server, clears the record bilgi and the settings file, and
 * scripts a BuyukGetir answer that matches BAYI1/GIZLI1. dialog() builds a dialog wired to bagc
 * and bilgi, and signIn() clicks Giriş and waits until the dialog and its background jobs are
 * idle. cleanup requires that no exit reached the test home, then tears the fakes down.
 */
#include "customerchoice.h"
#include "testhome.h"
#include "windowtest.h"
#include "fakeclient.h"
#include "fakeserver.h"
#include "ipservice.h"

#include "client/content/dosyaindir.h"
#include "client/signin/girisform.h"
#include "client/users/formistekyeni.h"
#include "platform/async.h"
#include "platform/identity.h"
#include "platform/inifile.h"
#include "platform/processexit.h"
#include "platform/testing/messagerecorder.h"
#include "rpc/baglandene.h"
#include "wire/records.h"
#include "widgets/gifresim.h"
#include "widgets/testing/modalanswerer.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTest>

using namespace dovrek;
using dovrek::test::FakeServer;
using dovrek::test::IpService;
using dovrek::testing::MessageRecorder;

namespace {
// Warning expected when the name or password does not match the server's record, and also when the
// account is inactive.
const QString kHatali = QStringLiteral("Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !");
// Error expected when the server cannot be reached or sends no record; after a server-side error
// it follows the server's own text.
const QString kKurulamadi = QStringLiteral("Bağlantı Kurulamadı !");

// Default sign-in record for a user type; the default of 3 signs straight in, while the
// salesperson tests pass 1 and 2 to reach the customer choice.
TSonucBilgisi account(int musteriTipi = 3)
{
    return test::signInRecord(UserType(musteriTipi));
}

// Builds a customer table with `rows` rows: row i holds CARINO 500+i, CARIKOD "120.i" and CARIADI
// "Müşteri i", so choosing row 1 yields 501, "120.1", "Müşteri 1". With 0 rows only the three
// columns exist.
std::shared_ptr<TableData> customers(int rows)
{
    auto t = std::make_shared<TableData>();
    t->columns.emplace_back(FieldDef{QStringLiteral("CARINO"), FieldType::Int32});
    t->columns.emplace_back(FieldDef{QStringLiteral("CARIKOD"), FieldType::String});
    t->columns.emplace_back(FieldDef{QStringLiteral("CARIADI"), FieldType::String});
    for (int i = 0; i < rows; ++i) {
        t->columns[0].appendInt(500 + i);
        t->columns[1].appendString(QStringLiteral("120.%1").arg(i));
        t->columns[2].appendString(QStringLiteral("Müşteri %1").arg(i));
    }
    // Columns are filled one by one, so the row count is set separately and must match the number
    // of appends.
    t->rowCount = rows;
    return t;
}

// Returns the settings file the dialog writes as UTF-8 text, or an empty string when it is absent
// or cannot be opened, so contains() checks then fail.
QString iniText()
{
    QFile f(Tgirisform::ayarDosyasi());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Counts Hand sounds only, through the hook set in initTestCase; init resets it, and each Enter
// warning is expected to add exactly one.
int beeps = 0;
void countBeep(SystemSound s)
{
    if (s == SystemSound::Hand)
        ++beeps;
}
} // namespace

// Each test gets fresh fakes from init; the members below live across tests and are reset there.
class TestSignIn : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Fake external-address lookup; config() passes it to the client, and tests delay it, fail it
    // or change its answer.
    std::unique_ptr<IpService> ip;
    // Identity sources report "WD 7788"; the dialog keeps it as "WD7788" and sends that as the
    // first BuyukGetir parameter.
    std::unique_ptr<ScopedIdentitySources> identity;
    // Main connection, configured against the fake server in init; after a sign-in it must still
    // name the server host and be disconnected.
    Connection bagc;
    // Record the dialog fills; init replaces it with an empty one, so values never carry over
    // between tests.
    TSonucBilgisi bilgi;
    dovrek::test::TestHome home;

    QString downloadHost; // where the update window downloads from, when a test says
    // Client configuration from the fake server and address service; the download host is replaced
    // only when a test has set one, and init clears it.
    DeploymentConfig config() const
    {
        DeploymentConfig c = test::fakeClientConfig(*server, ip.get());
        if (!downloadHost.isEmpty())
            c.downloadHost = downloadHost;
        return c;
    }

    // Each call builds a new dialog with a fresh configuration, so a test writes the settings file
    // first; bagc and bilgi are set before show.
    std::unique_ptr<Tgirisform> dialog()
    {
        auto d = std::make_unique<Tgirisform>(nullptr, config());
        d->bagim = &bagc;
        d->Bilgim = &bilgi;
        d->show();
        return d;
    }

    // Sets both boxes with setText, without key events, so no Enter or focus change is triggered.
    static void type(Tgirisform &d, const QString &name, const QString &password)
    {
        d.adi->setText(name);
        d.sifre->setText(password);
    }

    // Presses "Giriş" and waits until the dialog is idle again (button enabled) or closed.
    static void signIn(Tgirisform &d)
    {
        d.Button1->click();
        QTRY_VERIFY_WITH_TIMEOUT(d.Button1->isEnabled() || !d.isVisible(), 15000);
        // Also waits for background jobs, so late answers have landed before the test checks the
        // record, the file or the call counts.
        QVERIFY(JobGuard::waitForIdle(15000));
    }

private slots:
    void initTestCase()
    {
        // The home and the sound hook are set up once for the whole run; init resets only the beep
        // count.
        QVERIFY(home.setUp());
        setSoundHook(countBeep);
        // The request window's page is the end-to-end tests' business; here its address is enough.
        qputenv("DOVREK_NO_WEBENGINE", "1");
    }

    void init()
    {
        downloadHost.clear();
        // Starts each test with no remembered credentials; noIniFile relies on this.
        QFile::remove(Tgirisform::ayarDosyasi());
        server = std::make_unique<FakeServer>();
        ip = std::make_unique<IpService>();
        identity = std::make_unique<ScopedIdentitySources>(test::testIdentity(QStringLiteral("WD 7788")));
        server->configure(bagc);
        bilgi = TSonucBilgisi();
        // Default answer whose name and password match BAYI1/GIZLI1; individual tests override it.
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(account().toWire())});
        // Swaps in a no-op pause that ignores its int argument, so nothing in these tests waits on
        // it.
        setBaglanDenePause([](int) {});
        beeps = 0;
    }

    void cleanup()
    {
        // Exits are expected only inside an ExitInterceptor; any that reach the home fail the
        // test.
        QVERIFY(!home.exitRequested());
        // Fakes go first, then endOfWindowTest runs with none of them left.
        identity.reset();
        ip.reset();
        server.reset();
        test::endOfWindowTest();
    }

    void controlsAtStart()
    {
        auto d = dialog();
        QCOMPARE(d->windowTitle(), QStringLiteral("Giriş"));
        QCOMPARE(d->size(), QSize(368, 550));
        QCOMPARE(d->Label1->text(), QStringLiteral(" Kullanıcı Adı:"));
        QCOMPARE(d->Label2->text(), QStringLiteral(" Şifre:"));
        QCOMPARE(d->benihatirla->text(), QStringLiteral("Beni hatırla"));
        QCOMPARE(d->Button1->text(), QStringLiteral("Giriş"));
        QCOMPARE(d->Button2->text(), QStringLiteral("Vazgeç"));
        QCOMPARE(d->sifre->echoMode(), QLineEdit::Password);
        QVERIFY(d->RxGIFAnimator1->isHidden());
        QCOMPARE(d->RxGIFAnimator1->size(), QSize(28, 28));
        // The identity's blank is dropped: "WD 7788" becomes "WD7788".
        QCOMPARE(d->idsi, QStringLiteral("WD7788"));
        // Object names are checked because other tests find the focused box by name ("adi",
        // "sifre").
        for (const char *name : {"Image1", "RxLabel1", "Label1", "Label2", "benihatirla", "adi", "sifre", "Button1",
                 "Button2", "RxGIFAnimator1"})
            QVERIFY2(d->findChild<QWidget *>(QString::fromLatin1(name)), name);
        QCOMPARE(d->focusWidget(), d->adi);
    }

    void typedTextBecomesUpperCase()
    {
        auto d = dialog();
        // Lower-case key presses must come out upper case in both boxes.
        QTest::keyClicks(d->adi, QStringLiteral("bayi1"));
        QTest::keyClicks(d->sifre, QStringLiteral("gizli1"));
        QCOMPARE(d->adi->text(), QStringLiteral("BAYI1"));
        QCOMPARE(d->sifre->text(), QStringLiteral("GIZLI1"));
    }

    // ---- remembered credentials ----

    void noIniFile()
    {
        QVERIFY(!QFile::exists(Tgirisform::ayarDosyasi()));
        auto d = dialog();
        QVERIFY(d->adi->text().isEmpty());
        QVERIFY(d->sifre->text().isEmpty());
        // Without a file the boxes stay empty, but "Beni hatırla" starts checked.
        QVERIFY(d->benihatirla->isChecked());
    }

    void iniFileRead_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::newRow("remember") << "[kullanici]\nisim=BAYI1\nsifre=GIZLI1\nhatırla=1\n" << true << "BAYI1" << "GIZLI1";
        QTest::newRow("do not remember") << "[kullanici]\nisim=BAYI1\nsifre=GIZLI1\nhatırla=0\n" << false << "" << "";
        QTest::newRow("written by hand") << "[Kullanici]\nisim = BAYI1\nsifre=GIZLI1\nhatırla=False\n" << false << ""
                                         << "";
        QTest::newRow("no remember key: remembered") << "[kullanici]\nisim=BAYI1\nsifre=GIZLI1\n" << true << "BAYI1"
                                                     << "GIZLI1";
        QTest::newRow("other section only") << "[baska]\nisim=X\n" << true << "" << "";
    }
    void iniFileRead()
    {
        QFETCH(QString, content);
        QFile f(Tgirisform::ayarDosyasi());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written as UTF-8 because the key hatırla is not ASCII.
        f.write(content.toUtf8());
        f.close();
        auto d = dialog();
        QTEST(d->benihatirla->isChecked(), "checked");
        QTEST(d->adi->text(), "name");
        QTEST(d->sifre->text(), "password");
    }

    void credentialsStoredAfterMatchingSignIn()
    {
        MessageRecorder messages;
        auto d = dialog();
        type(*d, QStringLiteral("BAYI1"), QStringLiteral("GIZLI1"));
        // The box is unchecked, yet the credentials are still written, with hatırla=0.
        d->benihatirla->setChecked(false);
        signIn(*d);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QVERIFY(messages.texts().isEmpty());
        // Written whatever the box says, as plain text with the key as it is spelt.
        const QString ini = iniText();
        QVERIFY2(ini.contains(QStringLiteral("[kullanici]")), qPrintable(ini));
        QVERIFY(ini.contains(QStringLiteral("isim=BAYI1")));
        QVERIFY(ini.contains(QStringLiteral("sifre=GIZLI1")));
        QVERIFY(ini.contains(QStringLiteral("hatırla=0")));
        // ... and the next start leaves the boxes empty.
        auto next = dialog();
        QVERIFY(next->adi->text().isEmpty());
        QVERIFY(!next->benihatirla->isChecked());
    }

    // ---- Enter in the boxes ----

    void enterInTheBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("inPassword");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("empty name") << "" << "X" << false << "Lütfen kullanıcı adını giriniz !" << "adi";
        QTest::newRow("blank name") << "   " << "X" << false << "Lütfen kullanıcı adını giriniz !" << "adi";
        QTest::newRow("name given") << "BAYI1" << "" << false << "" << "sifre";
        QTest::newRow("empty password") << "BAYI1" << "" << true << "Lütfen kullanıcı şifresini giriniz !" << "sifre";
        QTest::newRow("blank password") << "BAYI1" << "  " << true << "Lütfen kullanıcı şifresini giriniz !" << "sifre";
    }
    void enterInTheBoxes()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, inPassword);
        QFETCH(QString, message);
        MessageRecorder messages;
        auto d = dialog();
        type(*d, name, password);
        // Enter goes to the password box only for the password rows; the others press it in the
        // name box.
        QLineEdit *box = inPassword ? d->sifre : d->adi;
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        if (message.isEmpty()) {
            QVERIFY(messages.texts().isEmpty());
            QCOMPARE(beeps, 0);
        } else {
            QCOMPARE(messages.texts(), QStringList{message});
            QCOMPARE(messages.last().type, MsgDlgType::Warning);
            QCOMPARE(beeps, 1);
            // On a warning the whole text of the box is selected, ready to be overwritten.
            QCOMPARE(box->selectedText(), box->text());
        }
        QTEST(d->focusWidget() ? d->focusWidget()->objectName() : QString(), "focus");
        // Enter validation never reaches the server, warned or not.
        QCOMPARE(server->callCount(QStringLiteral("BuyukGetir")), 0);
        QVERIFY(d->Button1->isEnabled());
    }

    void enterInAFilledPasswordSignsIn()
    {
        auto d = dialog();
        type(*d, QStringLiteral("BAYI1"), QStringLiteral("GIZLI1"));
        // Keypad Enter signs in just as Return does, once both boxes hold text.
        QTest::keyClick(d->sifre, Qt::Key_Enter);
        QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 15000);
        QCOMPARE(d->result(), int(QDialog::Accepted));
    }

    // While a sign-in runs, Enter in the password box and "Giriş!" start no second one: a second
    // would write into the record, and into the dialog after the first one closed it.
    void nothingStartsASecondSignIn()
    {
        // Both phases last 300 ms, long enough for the extra presses to land inside each.
        ip->delay(300);
        server->delay(QStringLiteral("BuyukGetir"), 300);
        auto d = dialog();
        type(*d, QStringLiteral("BAYI1"), QStringLiteral("GIZLI1"));
        QTest::keyClick(d->sifre, Qt::Key_Return);
        QTest::keyClick(d->sifre, Qt::Key_Return); // while the address is looked up
        // Calling the slot directly skips the disabled button, so it is the handler itself that
        // must refuse a second start.
        d->Button1Click();
        QTRY_COMPARE_WITH_TIMEOUT(d->Button1->text(), QStringLiteral("Giriş!"), 5000);
        QTest::keyClick(d->sifre, Qt::Key_Return); // while the server is asked
        d->Button1Click();
        QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 15000);
        QVERIFY(JobGuard::waitForIdle(15000));
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(server->callCount(QStringLiteral("BuyukGetir")), 1);
        QCOMPARE(ip->requests(), 2); // the dialog's lookup and the worker's second one
    }

    // ---- the failure table ----

    void emptyExternalAddress()
    {
        // An answer of only blanks and a newline counts as no address: an error, no server call,
        // and the dialog back to idle.
        ip->answer(QStringLiteral("  \n"));
        MessageRecorder messages;
        auto d = dialog();
        type(*d, QStringLiteral("BAYI1"), QStringLiteral("GIZLI1"));
        signIn(*d);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyiniz !")});
        QCOMPARE(messages.last().type, MsgDlgType::Error);
        QCOMPARE(server->callCount(QStringLiteral("BuyukGetir")), 0);
        QVERIFY(d->Button1->isEnabled());
        QVERIFY(d->RxGIFAnimator1->isHidden());
    }

    void failingAddressLookupIsRetried()
    {
        // The first two lookups fail; the third succeeds and the sign-in goes on.
        ip->failNext(2);
        auto d = dialog();
        type(*d, QStringLiteral("BAYI1"), QStringLiteral("GIZLI1"));
        signIn(*d);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(ip->requests(), 4); // two failures, the answer, and the second lookup of the worker
        // The address comes from the service's default answer.
        QCOMPARE(bilgi.Disip(), QStringLiteral("85.105.1.2"));
    }

    void serverNotReachable()
    {
        // Stopped before the dialog opens, so the connection attempt fails; focus returns to the
        // name box with its text selected.
        server->stop();
        MessageRecorder messages;
        auto d = dialog();
        type(*d, QStringLiteral("BAYI1"), QStringLiteral("GIZLI1"));
        signIn(*d);
        QCOMPARE(messages.texts(), QStringList{kKurulamadi});
        QCOMPARE(messages.last().type, MsgDlgType::Error);
        QVERIFY(d->Button1->isEnabled());
        QVERIFY(d->isVisible());
        QCOMPARE(d->focusWidget(), d->adi);
        QCOMPARE(d->adi->selectedText(), QStringLiteral("BAYI1"));
    }

    void serverErrorIsShownThenConnectionMessage()
    {
        // The server's error text is shown first as a Custom message, then kKurulamadi.
        server->fail(QStringLiteral("BuyukGetir"), QStringLiteral("Veritabanına ulaşılamadı"));
        MessageRecorder messages;
        auto d = dialog();
        type(*d, QStringLiteral("BAYI1"), QStringLiteral("GIZLI1"));
        signIn(*d);
        QCOMPARE(messages.texts(), QStringList({QStringLiteral("Veritabanına ulaşılamadı"), kKurulamadi}));
        QCOMPARE(messages.messages().first().type, MsgDlgType::Custom);
        QVERIFY(d->Button1->isEnabled());
    }

    void noRecordFromTheServer()
    {
        // A null object is handled like no connection, not like wrong credentials.
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(nullptr)});
        MessageRecorder messages;
        auto d = dialog();
        type(*d, QStringLiteral("BAYI1"), QStringLiteral("GIZLI1"));
        signIn(*d);
        QCOMPARE(messages.texts(), QStringList{kKurulamadi});
    }

    void wrongCredentials_data()
    {
        QTest::addColumn<QString>("serverName");
        QTest::addColumn<QString>("serverPassword");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong name") << "BAYI1" << "GIZLI1" << "BAYI2" << "GIZLI1";
        QTest::newRow("wrong password") << "BAYI1" << "GIZLI1" << "BAYI1" << "GIZLI2";
        QTest::newRow("empty boxes") << "BAYI1" << "GIZLI1" << "" << "";
        QTest::newRow("trailing blank is not trimmed") << "BAYI1" << "GIZLI1" << "BAYI1 " << "GIZLI1";
        // The boxes force upper case: a lower-case password on the server can never match.
        QTest::newRow("lower case on the server") << "BAYI1" << "gizli1" << "BAYI1" << "gizli1";
    }
    void wrongCredentials()
    {
        QFETCH(QString, serverName);
        QFETCH(QString, serverPassword);
        QFETCH(QString, name);
        QFETCH(QString, password);
        // Default account with only name and password replaced, so every other field still passes.
        TSonucBilgisi reply = account();
        reply.setADI(serverName);
        reply.setSIFRE(serverPassword);
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(reply.toWire())});
        MessageRecorder messages;
        auto d = dialog();
        type(*d, name, password);
        signIn(*d);
        QCOMPARE(messages.texts(), QStringList{kHatali});
        QCOMPARE(messages.last().type, MsgDlgType::Warning);
        QVERIFY(d->isVisible());
        QVERIFY(d->Button1->isEnabled());
        QCOMPARE(d->focusWidget(), d->adi);
        QVERIFY(!QFile::exists(Tgirisform::ayarDosyasi())); // nothing stored
        // The record keeps the server's last answer.
        QCOMPARE(bilgi.ADI(), serverName);
    }

    // Empty server credentials match empty boxes: a click on Giriş checks no box, unlike Enter.
    void emptyAccountMatchesEmptyBoxes()
    {
        TSonucBilgisi reply = account();
        reply.setADI(QString());
        reply.setSIFRE(QString());
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(reply.toWire())});
        auto d = dialog();
        signIn(*d);
        QCOMPARE(d->result(), int(QDialog::Accepted));
    }

    // Credentials match but AKTIF is 0: they are written to the file before the refusal, and the
    // message is the same as for a mismatch.
    void inactiveAccountStoresCredentialsAndRefuses()
    {
        TSonucBilgisi reply = account();
        reply.setAKTIF(0);
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(reply.toWire())});
        MessageRecorder messages;
        auto d = dialog();
        type(*d, QStringLiteral("BAYI1"), QStringLiteral("GIZLI1"));
        signIn(*d);
        QCOMPARE(messages.texts(), QStringList{kHatali});
        QVERIFY(d->isVisible());
        QVERIFY(d->Button1->isEnabled());
        QVERIFY(iniText().contains(QStringLiteral("isim=BAYI1")));
        QVERIFY(iniText().contains(QStringLiteral("sifre=GIZLI1")));
    }

    // Varmi false opens the request form modally; its button is clicked and the program asks to
    // exit with code 0, storing nothing.
    void unregisteredWorkstationGetsTheRequestFormAndEnds()
    {
        TSonucBilgisi reply = account();
        reply.setVarmi(false);
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(reply.toWire())});
        // Catches the exit request, so the test can read its code and the process goes on.
        ExitInterceptor exits;
        MessageRecorder messages;
        QString title, address;
        testing::whenModalShown([&](QWidget *w) {
            auto *form = qobject_cast<Tformistekyeni *>(w);
            QVERIFY(form);
            title = form->windowTitle();
            address = form->address().toString();
            form->Button1->click();
        });
        auto d = dialog();
        type(*d, QStringLiteral("BAYI1"), QStringLiteral("GIZLI1"));
        signIn(*d);
        QCOMPARE(title, QStringLiteral("Dovrek Otomotiv B2B İstek Formu"));
        // The address carries carino=0, a blank user and the workstation id.
        QCOMPARE(address, QStringLiteral("http://web.dovrek.test/formmailgonder.aspx?carino=0&kullanici= &id=WD7788"));
        QCOMPARE(exits.lastCode(), std::optional<int>(0));
        QVERIFY(messages.texts().isEmpty());
        QVERIFY(!QFile::exists(Tgirisform::ayarDosyasi()));
        QVERIFY(d->result() != QDialog::Accepted);
    }

    void otherVersionOffersTheUpdateThenGoesOn_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("offered");
        QTest::newRow("same") << 7 << false;
        QTest::newRow("newer") << 8 << true;
        QTest::newRow("older") << 6 << true;
    }
    void otherVersionOffersTheUpdateThenGoesOn()
    {
        QFETCH(int, version);
        QFETCH(bool, offered);
        TSonucBilgisi reply = account();
        reply.setVersion(version);
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(reply.toWire())});
        // A download host that takes the connection and never answers: the window is closed
        // while the download waits, so it stops and nothing ends the program.
        QTcpServer silent;
        // Accepts connections and never answers, so the download waits until the window is
        // rejected.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        downloadHost = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
        QString text;
        if (offered)
            testing::whenModalShown([&](QWidget *w) {
                auto *indir = qobject_cast<Tdosyaindir *>(w);
                QVERIFY(indir);
                QCOMPARE(indir->windowTitle(), QStringLiteral("Dosya İndir"));
                text = indir->sLabel1->text();
                indir->reject();
            });
        auto d = dialog();
        type(*d, QStringLiteral("BAYI1"), QStringLiteral("GIZLI1"));
        signIn(*d);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        if (offered)
            QVERIFY2(text.endsWith(QStringLiteral("Version: %1-7").arg(version)), qPrintable(text));
        else
            QVERIFY(text.isEmpty());
    }

    void salespersonChoosesTheCustomerAtSignIn()
    {
        // Type 1 goes through the customer choice; CariAra lists three customers and row 1 is
        // picked.
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(account(1).toWire())});
        server->answer(QStringLiteral("CariAra"), {WireValue::table(customers(3))});
        // Scripts the count calls that are expected once each below.
        test::answerStatusCounts(*server);
        test::chooseCustomer(1);
        ExitInterceptor exits;
        auto d = dialog();
        type(*d, QStringLiteral("BAYI1"), QStringLiteral("GIZLI1"));
        signIn(*d);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QVERIFY(!exits.requested());
        QCOMPARE(bilgi.CARINO(), 501);
        QCOMPARE(bilgi.carikod(), QStringLiteral("120.1"));
        QCOMPARE(bilgi.CariAdi(), QStringLiteral("Müşteri 1"));
        // The list went out with the signed-in record, after the counts.
        const auto calls = server->calls(QStringLiteral("CariAra"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(server->callCount(QStringLiteral("SepetSayisi")), 1);
        QCOMPARE(server->callCount(QStringLiteral("TusSonuclariVer")), 1);
    }

    // Closing the selection without a choice ends the program, as a salesperson without a
    // customer cannot work.
    void salespersonWithoutACustomerEnds()
    {
        // Type 2 also asks for a customer; with an empty list and choice 0 the program exits with
        // code 0.
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(account(2).toWire())});
        server->answer(QStringLiteral("CariAra"), {WireValue::table(customers(0))});
        test::answerStatusCounts(*server);
        test::chooseCustomer(0);
        ExitInterceptor exits;
        auto d = dialog();
        type(*d, QStringLiteral("BAYI1"), QStringLiteral("GIZLI1"));
        signIn(*d);
        QCOMPARE(exits.lastCode(), std::optional<int>(0));
        QVERIFY(d->result() != QDialog::Accepted);
    }

    void vazgecEndsTheProcess()
    {
        ExitInterceptor exits;
        auto d = dialog();
        // Vazgeç ends the program with code 0 before any server call.
        d->Button2->click();
        QCOMPARE(exits.lastCode(), std::optional<int>(0));
        QCOMPARE(server->callCount(QStringLiteral("BuyukGetir")), 0);
    }

    // ---- what the screen shows while signing in ----

    void busyStates()
    {
        // Each phase is held 300 ms so both busy states can be seen.
        ip->delay(300);
        server->delay(QStringLiteral("BuyukGetir"), 300);
        auto d = dialog();
        type(*d, QStringLiteral("BAYI1"), QStringLiteral("GIZLI1"));
        d->Button1->click();
        // Looking up the address.
        QCOMPARE(d->Button1->text(), QStringLiteral("Bağlanıyor..."));
        QVERIFY(!d->Button1->isEnabled());
        QVERIFY(d->RxGIFAnimator1->isVisible());
        QVERIFY(d->RxGIFAnimator1->Animate());
        // Vazgeç stays usable through both phases.
        QVERIFY(d->Button2->isEnabled());
        // Asking the server.
        QTRY_COMPARE_WITH_TIMEOUT(d->Button1->text(), QStringLiteral("Giriş!"), 5000);
        QVERIFY(!d->Button1->isEnabled());
        QVERIFY(d->RxGIFAnimator1->isVisible());
        QVERIFY(d->Button2->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 5000);
        QVERIFY(d->RxGIFAnimator1->isHidden());
        // Once closed, the animation is both hidden and stopped.
        QVERIFY(!d->RxGIFAnimator1->Animate());
    }

    void signInFillsTheRecord()
    {
        auto d = dialog();
        type(*d, QStringLiteral("BAYI1"), QStringLiteral("GIZLI1"));
        signIn(*d);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        const auto calls = server->calls(QStringLiteral("BuyukGetir"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().params.at(0).toString(), QStringLiteral("WD7788"));
        // CARINO and ADI come from the server's default record.
        QCOMPARE(bilgi.CARINO(), 101);
        QCOMPARE(bilgi.ADI(), QStringLiteral("BAYI1"));
        // The workstation fields are the client's own, whatever the server sent.
        QCOMPARE(bilgi.BilgiSayarAdi(), QStringLiteral("BAYI-PC"));
        QCOMPARE(bilgi.BilgisayarKullanici(), QStringLiteral("ahmet"));
        QCOMPARE(bilgi.Icip(), QStringLiteral("192.168.1.20"));
        QCOMPARE(bilgi.BILGISAYARID(), QStringLiteral("WD7788"));
        QCOMPARE(bilgi.Disip(), QStringLiteral("85.105.1.2"));
        // The main connection points at the server host again; the call went over a clone.
        QCOMPARE(bagc.hostName(), QStringLiteral("127.0.0.1"));
        QVERIFY(!bagc.connected());
    }

    // A failed attempt leaves the same dialog ready for a second one, which asks the server again.
    void tryAgainAfterAFailure()
    {
        TSonucBilgisi wrong = account();
        wrong.setSIFRE(QStringLiteral("BASKA"));
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(wrong.toWire())});
        MessageRecorder messages;
        auto d = dialog();
        type(*d, QStringLiteral("BAYI1"), QStringLiteral("GIZLI1"));
        signIn(*d);
        QCOMPARE(messages.texts(), QStringList{kHatali});
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(account().toWire())});
        signIn(*d);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(server->callCount(QStringLiteral("BuyukGetir")), 2);
    }
};

// Generates main for TestSignIn; the moc include is needed because the Q_OBJECT class is declared
// in this file.
QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
