/*
 * Tests the message form and the password-request form against a fake server, with no real
 * connection. Each test gets a fresh FakeServer wired into the shared Connection, with default
 * answers for the card lookup and both mail calls. Tests then override an answer, make a call fail
 * or wait, or stop the server to stand for a lost connection. MessageRecorder catches every
 * message box, so tests compare its texts and types. Forms are opened through their static Ac with
 * the sign-in record and the connection, and the server's recorded calls show what was sent.
 */
#include "fakeserver.h"
#include "testhome.h"
#include "windowtest.h"

#include "client/users/kullanicikayit.h"
#include "client/users/mailform.h"
#include "platform/identity.h"
#include "platform/testing/messagerecorder.h"
#include "rpc/baglandene.h"
#include "wire/commatext.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace dovrek;
using dovrek::test::FakeServer;
using dovrek::testing::MessageRecorder;

namespace {

// A customer card with every field filled, returned by the card lookup; its name and user name
// reach the mail as arguments 2 and 12, while its password field lets the tests show that no
// password is forwarded.
TMobilCariBilgisi card()
{
    TMobilCariBilgisi c;
    c.setCARIADI(QStringLiteral("Demo Oto Yedek Parça"));
    c.setADRES1(QStringLiteral("Sanayi Sitesi 4. Blok"));
    c.setADRES2(QStringLiteral("No: 12"));
    c.setILCE(QStringLiteral("Bornova"));
    c.setSEHIR(QStringLiteral("İzmir"));
    c.setTEL1(QStringLiteral("0232 111 22 33"));
    c.setFAX1(QStringLiteral("0232 111 22 34"));
    c.setVERGIDAIRESI(QStringLiteral("Bornova"));
    c.setVERGINO(QStringLiteral("1234567890"));
    c.setYETKILI(QStringLiteral("Ali Veli"));
    c.setKULLANICIADI(QStringLiteral("BAYI1"));
    c.setSIFRE(QStringLiteral("GIZLI1")); // an old server that still sends it
    c.setMAIL(QStringLiteral("ali@ornek.com"));
    return c;
}

// Turns each parameter of a recorded request into text, in order, so arguments can be checked by
// position; the mail tests expect 17 of them and the password request 16.
QStringList strings(const WireRequest &r)
{
    QStringList out;
    for (const WireValue &v : r.params)
        out << v.toString();
    return out;
}

} // namespace

class TestMailForms : public QObject {
    Q_OBJECT

    test::TestHome home;
    std::unique_ptr<FakeServer> server;
    Connection bagc;
    TSonucBilgisi bilgi = test::signInRecord();

private slots:
    // HOME and XDG_CONFIG_HOME point into the test home, so anything written under those locations
    // during the tests stays inside it.
    void initTestCase()
    {
        QVERIFY(home.setUp());
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    }
    void init()
    {
        // The pause hook is set to do nothing, so no test sleeps when it is called.
        setBaglanDenePause([](int) {});
        // A new server for each test, so an answer changed, failed or delayed in one test never
        // carries into the next.
        server = std::make_unique<FakeServer>();
        server->configure(bagc);
        server->answer(QStringLiteral("MobilCariBilgisiGetir"), {WireValue::object(card().toWire())});
        // 1 is the answer for a mail that was taken; the failure tests answer 0 to show a refusal.
        server->answer(QStringLiteral("MailGonserCariNormal"), {WireValue::int32(1)});
        server->answer(QStringLiteral("MailGonserCari"), {WireValue::int32(1)});
    }
    void cleanup()
    {
        server.reset();
        test::endOfWindowTest();
    }

    // Subject and text are checked first; blanks alone and empty lines alone are nothing.
    void mailChecks_data()
    {
        // "focused" is the object name of the widget expected to hold the focus after the warning.
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("focused");
        QTest::newRow("no subject") << "" << "metin" << "Lütfen Başlık Giriniz !" << "baslik";
        QTest::newRow("blank subject") << "   " << "metin" << "Lütfen Başlık Giriniz !" << "baslik";
        QTest::newRow("no text") << "Konu" << "" << "Lütfen Konu Giriniz !" << "konu";
        QTest::newRow("empty lines") << "Konu" << "\n\n  \n" << "Lütfen Konu Giriniz !" << "konu";
    }
    void mailChecks()
    {
        QFETCH(QString, subject);
        QFETCH(QString, text);
        QFETCH(QString, warning);
        QFETCH(QString, focused);
        MessageRecorder messages;
        std::unique_ptr<Tmailform> f(Tmailform::Ac(nullptr, bilgi, bagc));
        f->show();
        f->baslik->setText(subject);
        f->konu->setPlainText(text);
        // The checks run before any call goes out, so the server must see no send.
        f->Button2->click();
        QCOMPARE(messages.texts(), QStringList{warning});
        QCOMPARE(messages.last().type, MsgDlgType::Warning);
        // An empty name stands for no focused widget, so that case fails the comparison instead of
        // crashing.
        QCOMPARE(f->focusWidget() ? f->focusWidget()->objectName() : QString(), focused);
        QCOMPARE(server->callCount(QStringLiteral("MailGonserCariNormal")), 0);
    }

    // The text goes as comma text of its lines, the card's fields with it, never a password; the
    // success message only when the server took it.
    void mailSentWithTheCardAndWithoutPassword()
    {
        MessageRecorder messages;
        std::unique_ptr<Tmailform> f(Tmailform::Ac(nullptr, bilgi, bagc));
        f->show();
        f->baslik->setText(QStringLiteral(" Fiyat sorusu "));
        f->konu->setPlainText(QStringLiteral("merhaba dünya\nikinci\n\n\"alıntı\", son\n"));
        QSignalSpy sent(f.get(), &Tmailform::sent);
        f->Button2->click();
        // The button is disabled as soon as the send starts and enabled again only once sent has
        // been emitted, so the send finishes later than the click.
        QVERIFY(!f->Button2->isEnabled());
        QVERIFY(sent.wait(10000));
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Mail Gönderildi !")});
        QVERIFY(f->Button2->isEnabled());
        const auto calls = server->calls(QStringLiteral("MailGonserCariNormal"));
        QCOMPARE(calls.size(), 1);
        const QStringList args = strings(calls[0]);
        // Argument layout: 0 workstation identity, 1 subject exactly as typed with its blanks, 2
        // card name, 12 user name, 13 and 15 empty, 16 the text.
        QCOMPARE(args.size(), 17);
        QCOMPARE(args[0], BilgisayarIDVer());
        QCOMPARE(args[1], QStringLiteral(" Fiyat sorusu "));
        QCOMPARE(args[2], QStringLiteral("Demo Oto Yedek Parça"));
        QCOMPARE(args[12], QStringLiteral("BAYI1"));
        QCOMPARE(args[13], QString()); // the password never leaves
        QCOMPARE(args[15], QString());
        // Each line becomes one item: "merhaba dünya" is quoted because of its blank, "ikinci"
        // stays bare, the empty line leaves nothing between two commas, and the quoted line is
        // wrapped in quotes with its own quotes doubled; the final newline adds no item.
        QCOMPARE(args[16], QStringLiteral("\"merhaba dünya\",ikinci,,\"\"\"alıntı\"\", son\""));
        // Decoding gives back the four lines, so the text goes through the comma encoding and
        // returns unchanged.
        QCOMPARE(decodeCommaText(args[16]),
            (QStringList{QStringLiteral("merhaba dünya"), QStringLiteral("ikinci"), QString(), QStringLiteral("\"alıntı\", son")}));
    }

    // A refusal, a server error and a lost connection all say the mail did not go.
    void mailFailuresAreNotSuccess_data()
    {
        QTest::addColumn<int>("how"); // 0 refused, 1 error, 2 no card, 3 no connection
        QTest::addColumn<QStringList>("texts");
        const QString fail = QStringLiteral("Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !");
        QTest::newRow("refused") << 0 << QStringList{fail};
        QTest::newRow("server error") << 1 << QStringList{fail};
        QTest::newRow("no card") << 2 << QStringList{fail};
        // Without a connection the connection message comes first, then the same failure text as
        // the other cases.
        QTest::newRow("no connection") << 3 << QStringList{kBaglantiKurulamiyor, fail};
    }
    void mailFailuresAreNotSuccess()
    {
        QFETCH(int, how);
        QFETCH(QStringList, texts);
        if (how == 0)
            server->answer(QStringLiteral("MailGonserCariNormal"), {WireValue::int32(0)});
        if (how == 1)
            server->fail(QStringLiteral("MailGonserCariNormal"), QStringLiteral("posta kapalı"));
        // A card lookup that returns a null object counts as failure too.
        if (how == 2)
            server->answer(QStringLiteral("MobilCariBilgisiGetir"), {WireValue::object(nullptr)});
        MessageRecorder messages;
        std::unique_ptr<Tmailform> f(Tmailform::Ac(nullptr, bilgi, bagc));
        // The server stops only after the form has opened, so the lookup worked and only the send
        // finds no connection.
        if (how == 3)
            server->stop();
        f->show();
        f->baslik->setText(QStringLiteral("Konu"));
        f->konu->setPlainText(QStringLiteral("metin"));
        QSignalSpy sent(f.get(), &Tmailform::sent);
        f->Button2->click();
        QVERIFY(sent.wait(20000));
        // sent is emitted in every failure case, carrying true as its first argument, and the
        // button is usable again afterwards.
        QCOMPARE(sent.first().first().toBool(), true);
        QCOMPARE(messages.texts(), texts);
        QVERIFY(f->Button2->isEnabled());
    }

    // While a mail goes, nothing closes the window: "Kapat", the close box, Escape; a second
    // "Gönder" sends nothing. The window's clone is not the main connection.
    void windowStaysWhileSending()
    {
        // The half-second delay keeps the send open while the test tries to close the window.
        server->delay(QStringLiteral("MailGonserCariNormal"), 500);
        MessageRecorder messages;
        std::unique_ptr<Tmailform> f(Tmailform::Ac(nullptr, bilgi, bagc));
        // The form works on its own connection object, not on the one passed to Ac.
        QVERIFY(f->con.get() != &bagc);
        f->show();
        f->baslik->setText(QStringLiteral("Konu"));
        f->konu->setPlainText(QStringLiteral("metin"));
        QSignalSpy sent(f.get(), &Tmailform::sent);
        f->Button2->click();
        f->Button1->click();
        QVERIFY(f->isVisible());
        f->close();
        QVERIFY(f->isVisible());
        QTest::keyClick(f.get(), Qt::Key_Escape);
        QVERIFY(f->isVisible());
        // A second send while the first is open; the call count of 1 below shows that it sent
        // nothing.
        f->Button2Click();
        QVERIFY(sent.wait(10000));
        QCOMPARE(server->callCount(QStringLiteral("MailGonserCariNormal")), 1);
        // Once the send has ended, "Kapat" closes the window.
        f->Button1->click();
        QVERIFY(!f->isVisible());
    }

    // The password form: prefilled from the card by the workstation identity and the record.
    void passwordFormPrefilled()
    {
        MessageRecorder messages;
        // Ac returns null when the form cannot be prepared, so each test checks the pointer first.
        std::unique_ptr<Tkullanicikayit> f(Tkullanicikayit::Ac(nullptr, bilgi, bagc));
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("Şifre Değiştirme İsteği"));
        QCOMPARE(f->lblid->text(), QStringLiteral("Bilgisayar ID: ") + BilgisayarIDVer());
        QCOMPARE(f->kullaniciadi->text(), bilgi.ADI());
        QCOMPARE(f->firmaadi->text(), bilgi.CariAdi());
        QCOMPARE(f->adres1->text(), QStringLiteral("Sanayi Sitesi 4. Blok"));
        QCOMPARE(f->vn->text(), QStringLiteral("1234567890"));
        QCOMPARE(f->yetkili->text(), QString()); // not part of the prefill
        QCOMPARE(f->sifre->echoMode(), QLineEdit::Password);
        const auto calls = server->calls(QStringLiteral("MobilCariBilgisiGetir"));
        QCOMPARE(calls.size(), 1);
        // The lookup is called with 0 and the workstation identity.
        QCOMPARE(calls[0].params.at(0).toInt32(), 0);
        QCOMPARE(calls[0].params.at(1).toString(), BilgisayarIDVer());
        QVERIFY(messages.texts().isEmpty());
    }

    // The nine required fields in their order: the first empty one (blanks count as empty) is
    // named, focused and selected, and nothing is sent.
    void requiredFieldsInOrder_data()
    {
        QTest::addColumn<int>("emptyFrom"); // fields before this index are filled
        QTest::addColumn<bool>("blanks");   // the empty ones hold blanks instead of nothing
        for (int i = 0; i < 9; ++i) {
            QTest::addRow("%s empty", Tkullanicikayit::kRequired[i].field) << i << false;
            QTest::addRow("%s blank", Tkullanicikayit::kRequired[i].field) << i << true;
        }
    }
    void requiredFieldsInOrder()
    {
        QFETCH(int, emptyFrom);
        QFETCH(bool, blanks);
        MessageRecorder messages;
        std::unique_ptr<Tkullanicikayit> f(Tkullanicikayit::Ac(nullptr, bilgi, bagc));
        QVERIFY(f);
        f->show();
        // Fields before emptyFrom get "dolu" and the rest get blanks or nothing; for emptyFrom 3,
        // fields 0 to 2 are filled and the warning must name field 3, the first unfilled one.
        for (int i = 0; i < 9; ++i)
            f->findChild<QLineEdit *>(QString::fromLatin1(Tkullanicikayit::kRequired[i].field))
                ->setText(i < emptyFrom ? QStringLiteral("dolu") : blanks ? QStringLiteral("   ") : QString());
        f->Button2->click();
        QCOMPARE(messages.texts(), QStringList{QString::fromUtf8(Tkullanicikayit::kRequired[emptyFrom].warning)});
        QCOMPARE(messages.last().type, MsgDlgType::Warning);
        auto *offending = f->findChild<QLineEdit *>(QString::fromLatin1(Tkullanicikayit::kRequired[emptyFrom].field));
        QCOMPARE(f->focusWidget(), offending);
        // The whole text is selected, the three blanks included, so typing replaces them.
        QCOMPARE(offending->selectedText(), offending->text());
        QCOMPARE(server->callCount(QStringLiteral("MailGonserCari")), 0);
    }

    // Sent as typed, untrimmed, optional fields empty; success told only when the server took it.
    void passwordRequestSent()
    {
        MessageRecorder messages;
        std::unique_ptr<Tkullanicikayit> f(Tkullanicikayit::Ac(nullptr, bilgi, bagc));
        QVERIFY(f);
        f->show();
        // The other fields keep the values prefilled from the card; clearing adres2 shows that an
        // empty optional field goes as an empty argument 4.
        f->adres2->clear();
        f->yetkili->setText(QStringLiteral(" Ali Veli "));
        f->sifre->setText(QStringLiteral("Yeni1"));
        f->mail->setText(QStringLiteral("ali@ornek.com"));
        f->Button2->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("İsteğiniz Gönderildi!")});
        const auto calls = server->calls(QStringLiteral("MailGonserCari"));
        QCOMPARE(calls.size(), 1);
        const QStringList args = strings(calls[0]);
        QCOMPARE(args.size(), 16);
        QCOMPARE(args[1], QStringLiteral("Şifre Değiştirme İsteği"));
        QCOMPARE(args[4], QString());
        QCOMPARE(args[11], QStringLiteral(" Ali Veli "));
        QCOMPARE(args[13], QStringLiteral("Yeni1"));
        // After a success the form is reused: with the answer changed to 0, the same click must
        // show the failure text instead.
        QVERIFY(f->isVisible()); // stays open for another request

        server->answer(QStringLiteral("MailGonserCari"), {WireValue::int32(0)});
        messages.clear();
        f->Button2->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("İsteğiniz gönderilemedi.\r\nLütfen tekrar deneyiniz.")});
    }

    // A server error while preparing keeps the form closed; a lost connection opens it with what
    // it knows.
    void passwordFormWhenTheLookupFails()
    {
        MessageRecorder messages;
        // A server error in the lookup: Ac returns null after exactly one message.
        server->fail(QStringLiteral("MobilCariBilgisiGetir"), QStringLiteral("kart yok"));
        QVERIFY(!Tkullanicikayit::Ac(nullptr, bilgi, bagc));
        QCOMPARE(messages.count(), 1);
        // With the server stopped the form still opens, taking the company name from the sign-in
        // record and leaving the card's address empty.
        server->stop();
        messages.clear();
        std::unique_ptr<Tkullanicikayit> f(Tkullanicikayit::Ac(nullptr, bilgi, bagc));
        QVERIFY(f);
        QCOMPARE(messages.texts(), QStringList{kBaglantiKurulamiyor});
        QCOMPARE(f->firmaadi->text(), bilgi.CariAdi());
        QVERIFY(f->adres1->text().isEmpty());
    }
};

// The moc include that follows is needed because the test class with Q_OBJECT is declared in this
// source file.
QTEST_MAIN(TestMailForms)
#include "tst_mailforms.moc"
