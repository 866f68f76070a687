/*
 * Widget tests that drive the main window's basket tab and order panel against a fake server,
 * which answers named remote methods with canned values or handler functions. Before each test,
 * init registers answers for the basket, the overdue warning, delivery methods, shipping options,
 * firms and order saving, then builds the window signed in offline and shows it; cleanup tears it
 * all down again. Helpers find child widgets by object name, open the basket tab, pick a shipping
 * option and press send while a modal hook reads and answers the confirmation. The tests cover
 * layout, loading, the order of validation messages, the parameters of the saved order, failure
 * paths and how late or overlapping warning answers reach the label.
 */
#include "basketfixture.h"
#include "fakeserver.h"
#include "windowtest.h"

#include "client/basket/basketpage.h"
#include "client/order/orderpanel.h"
#include "client/order/tonaysip.h"
#include "wire/catalogue.h"
#include "client/shell/tform1.h"
#include "platform/async.h"
#include "platform/testing/messagerecorder.h"
#include "rpc/baglandene.h"
#include "widgets/radiogroup.h"
#include "widgets/testing/modalanswerer.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace dovrek;
using dovrek::test::basketTable;
using dovrek::test::BasketLine;
using dovrek::test::FakeServer;
using dovrek::test::child;
using dovrek::test::firmTable;
using dovrek::test::idNameTable;
using dovrek::testing::MessageRecorder;

namespace {
// Builds one basket line from a number, a tick flag and an amount: stokno is sirano times ten, net
// equals tutar and vergi is a fifth of it, so ticked(11, 1, 100) gives stokno 110 and vergi 20;
// the checks below treat sec 0 as not ticked.
BasketLine ticked(int sirano, int sec, double tutar)
{
    BasketLine l;
    l.sirano = sirano;
    l.stokno = sirano * 10;
    l.sec = sec;
    l.tutar = tutar;
    l.net = tutar;
    l.vergi = tutar / 5;
    return l;
}

// What the confirmation showed, read while it is up.
struct Confirmation {
    QString summary, warning, question, title;
    QFont summaryFont; // what the window asked for, whatever fonts this machine has
    bool warningRed = false;
    // Stays false when no TONAYSIP appeared, which is how tests tell that validation stopped the
    // order before the confirmation.
    bool shown = false;
};
} // namespace

// Every slot runs between init and cleanup, so each test starts from a new fake server and a new
// window.
class TestBasketOrder : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // The SepetVer2 handler reads this member through this at each call, so reassigning it changes
    // what the next basket load returns without registering a new answer.
    std::shared_ptr<TableData> basket;
    std::unique_ptr<TForm1> w;

    // Replaces the KargolarVer answer; each tuple is a firm name, the id sent as the order's firm,
    // and the note shown under the combo.
    void answerFirms(const std::vector<std::tuple<QString, int, QString>> &firms)
    {
        server->answer(QStringLiteral("KargolarVer"), {WireValue::table(firmTable(firms))});
    }

    template<class T>
    T *find(const char *name) const
    {
        return child<T>(w.get(), name);
    }
    OrderPanel *order() const { return find<OrderPanel>("orderPanel"); }
    // The basket page's dataset, read directly so tests can count the records the last load kept.
    Dataset &sepet() const { return find<BasketPage>("basketPage")->sepet; }

    void showTab()
    {
        // Going to another tab first makes the basket tab show again even when it is already
        // current, so its loading runs on every call.
        test::showTab(w.get(), "sstoklistesi");
        test::showTab(w.get(), "ssepet");
    }

    // The user picks a shipping option.
    void pickShipping(int index) { find<TRadioGroup>("boxkargo")->button(index)->click(); }

    // "Gönder" with the confirmation answered; what it showed is returned.
    Confirmation send(bool yes)
    {
        Confirmation c;
        // The hook is registered before the click because the confirmation is modal and the click
        // does not return until it is answered; modals of any other type are skipped, leaving
        // shown false.
        testing::whenModalShown([&c, yes](QWidget *modal) {
            auto *d = qobject_cast<TONAYSIP *>(modal);
            if (!d)
                return;
            c.shown = true;
            c.summary = d->Label2->text();
            c.warning = d->Label3->text();
            c.question = d->Label1->text();
            c.title = d->windowTitle();
            c.summaryFont = d->Label2->font();
            // Compares the warning label's text colour with pure red.
            c.warningRed = d->Label3->palette().color(QPalette::WindowText) == QColor(Qt::red);
            (yes ? d->Button1 : d->Button2)->click();
        });
        // Returns only after the whole send path, including any message boxes, has finished.
        find<QPushButton>("Button1")->click();
        return c;
    }

    // The window on the basket tab, choices loaded, the first shipping option and its only firm.
    void readyToSend()
    {
        showTab();
        pickShipping(0);
        // Index 0 is the blank entry, so index 1 proves the only firm was chosen on its own.
        QCOMPARE(find<QComboBox>("kargocombo")->currentIndex(), 1);
    }

private slots:
    // Turkish number formatting is what makes amounts read as 120,00 and 1.200,00 in the expected
    // texts.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void init()
    {
        // Replaces the connection check's pause with one that returns at once.
        setBaglanDenePause([](int) {});
        server = std::make_unique<FakeServer>();
        // One ticked line of 100 and one unticked line of 40; the confirmation later shows 120,00
        // for this basket, where the ticked line has tutar 100 and vergi 20.
        basket = basketTable({ticked(11, 1, 100), ticked(12, 0, 40)});
        server->answerWith(QStringLiteral("SepetVer2"),
            [this](const WireRequest &) { return std::vector<WireValue>{WireValue::table(basket, WireType::Packet)}; });
        // An empty warning by default, so only tests that set one see text in the label.
        server->answer(QStringLiteral("CariVadeGunGecmismiBul"), {WireValue::string(QString())});
        // Ids count up from 21, so the third option "Servis" carries 23.
        server->answer(QStringLiteral("TeslimVer"), {WireValue::table(idNameTable({"Depodan Teslim", "Kargo ile", "Servis"}, 21))});
        // Ids 31 and 32: the first shipping option sends 31, the second 32.
        server->answer(QStringLiteral("KargoVer"), {WireValue::table(idNameTable({"Ücretli Gönderim", "Anlaşmalı"}, 31))});
        answerFirms({{QStringLiteral("YURTİÇİ"), 5, QStringLiteral("Saat 16:00'ya kadar")}});
        // A true answer means the order was stored; failedSends overrides it with false.
        server->answer(QStringLiteral("SiparisKaydet"), {WireValue::boolean(true)});
        w = std::make_unique<TForm1>(DeploymentConfig{});
        test::signedInOffline(*w, *server);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }

    void cleanup()
    {
        // The window is destroyed before the server it was built against, then the shared
        // window-test state is reset.
        w.reset();
        server.reset();
        test::endOfWindowTest();
    }

    void panelControls()
    {
        // Fixed pixel sizes and titles of the panel's controls, checked against the designed
        // values.
        QCOMPARE(find<QWidget>("Panel4")->height(), 131);
        QCOMPARE(find<QWidget>("panelsec")->height(), 41);
        QCOMPARE(find<TRadioGroup>("teslimbox")->title(), QStringLiteral("Teslim Durumu"));
        QCOMPARE(find<TRadioGroup>("boxkargo")->title(), QStringLiteral("Gönderim Seçenekleri"));
        QCOMPARE(find<TRadioGroup>("boxkargo")->width(), 208);
        QCOMPARE(find<QGroupBox>("GroupBox1")->title(), QStringLiteral("Kargo"));
        QCOMPARE(find<QGroupBox>("GroupBox2")->title(), QStringLiteral("Mesaj"));
        QCOMPARE(find<QLabel>("uyarikargo")->size(), QSize(210, 59));
        QVERIFY(!find<QComboBox>("kargocombo")->isEditable());
        QCOMPARE(find<QPushButton>("Button1")->text(), QStringLiteral("Gönder"));
        QCOMPARE(find<QPushButton>("Button2")->text(), QStringLiteral("Excel Kaydet"));
        QCOMPARE(find<QPushButton>("Button4")->text(), QStringLiteral("Hepsini Seç"));
        QCOMPARE(find<QPushButton>("Button5")->text(), QStringLiteral("Seçimleri Kaldır"));
        // The fixed-width groups leave a 1024-pixel screen usable.
        QVERIFY2(w->minimumSizeHint().width() <= 1024, qPrintable(QString::number(w->minimumSizeHint().width())));
        // The warning keeps its own look whatever the visual style says.
        find<QLabel>("lbluyarbakiye")->ensurePolished();
        // ensurePolished comes first so the style is applied before the font and palette are read.
        QCOMPARE(find<QLabel>("lbluyarbakiye")->font().pixelSize(), 16);
        QVERIFY(find<QLabel>("lbluyarbakiye")->font().bold());
        QCOMPARE(find<QLabel>("lbluyarbakiye")->palette().color(QPalette::WindowText), QColor(Qt::red));
    }

    void showingTheTabLoadsWarningBasketAndChoices()
    {
        server->answer(QStringLiteral("CariVadeGunGecmismiBul"), {WireValue::string(QStringLiteral("Vadesi 30 gün geçmiş 1.200,00 TL borcunuz var"))});
        // A stale text that must vanish as soon as the tab shows, before the real answer arrives.
        find<QLabel>("lbluyarbakiye")->setText(QStringLiteral("eski"));
        showTab();
        QVERIFY(find<QLabel>("lbluyarbakiye")->text() != QStringLiteral("eski"));
        QCOMPARE(sepet().recordCount(), 2);
        QCOMPARE(find<TRadioGroup>("teslimbox")->count(), 3);
        QCOMPARE(find<TRadioGroup>("teslimbox")->itemText(0), QStringLiteral("Depodan Teslim"));
        QCOMPARE(find<TRadioGroup>("teslimbox")->itemData(2).toInt(), 23);
        QCOMPARE(find<TRadioGroup>("teslimbox")->width(), 135); // short options: the designed width
        QCOMPARE(find<TRadioGroup>("boxkargo")->count(), 2);
        QCOMPARE(find<TRadioGroup>("boxkargo")->itemIndex(), -1);
        // The warning arrives asynchronously, so the final text is awaited rather than read at
        // once.
        QTRY_COMPARE(find<QLabel>("lbluyarbakiye")->text(), QStringLiteral("Vadesi 30 gün geçmiş 1.200,00 TL borcunuz var"));
        // The warning query is asked with 101, the same number that SiparisKaydet later receives
        // as its second parameter.
        QCOMPARE(server->calls(QStringLiteral("CariVadeGunGecmismiBul")).value(0).params[0].toInt32(), 101);
    }

    void showingTheTabWithoutAConnectionKeepsEverything()
    {
        readyToSend();
        MessageRecorder messages;
        // Pings fail from here on, and the server's basket is emptied, so any record that survives
        // must be the one already loaded.
        server->failPings(1000);
        basket = basketTable({});
        showTab();
        // Waits up to 15 seconds for background jobs, so the messages below are complete.
        QVERIFY(JobGuard::waitForIdle(15000));
        // The basket and the choices say so once each; the warning says nothing.
        QCOMPARE(messages.texts(), QStringList({kBaglantiKurulamiyor, kBaglantiKurulamiyor}));
        QCOMPARE(sepet().recordCount(), 2);
        QCOMPARE(find<TRadioGroup>("teslimbox")->count(), 3);
        QCOMPARE(find<TRadioGroup>("boxkargo")->count(), 2);
        QCOMPARE(find<QComboBox>("kargocombo")->currentIndex(), 1);
    }

    // One option is preselected as is; with two or more the second is preselected, for example
    // "Kargo" in the row "two"; with none nothing is.
    void deliveryPreselection_data()
    {
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<int>("selected");
        QTest::newRow("none") << QStringList{} << -1;
        QTest::newRow("one") << QStringList{"Depodan"} << 0;
        QTest::newRow("two") << QStringList{"Depodan", "Kargo"} << 1;
        QTest::newRow("three") << QStringList{"Depodan", "Kargo", "Servis"} << 1;
        QTest::newRow("a long name") << QStringList{"ELDEN TESLİM", "KARGO İLE", "SERVİS ARACIMIZLA"} << 1;
    }
    void deliveryPreselection()
    {
        QFETCH(QStringList, methods);
        QFETCH(int, selected);
        server->answer(QStringLiteral("TeslimVer"), {WireValue::table(idNameTable(methods))});
        showTab();
        QCOMPARE(find<TRadioGroup>("teslimbox")->count(), methods.size());
        QCOMPARE(find<TRadioGroup>("teslimbox")->itemIndex(), selected);
        // Each radio button must grow at least to its size hint; QTRY allows the layout to settle
        // after the options are filled.
        for (int i = 0; i < methods.size(); ++i) { // every option readable whole
            QRadioButton *option = find<TRadioGroup>("teslimbox")->button(i);
            QTRY_VERIFY2(option->width() >= option->sizeHint().width(), qPrintable(option->text()));
        }
    }

    // Picking the second shipping option asks for firms with its id 32; the single firm is
    // selected behind the blank entry and its note replaces the stale text.
    void oneFirmIsChosenAtOnce()
    {
        showTab();
        find<QLabel>("uyarikargo")->setText(QStringLiteral("eski"));
        pickShipping(1);
        QCOMPARE(server->calls(QStringLiteral("KargolarVer")).value(0).params[0].toInt32(), 32);
        QCOMPARE(find<QComboBox>("kargocombo")->count(), 2);
        QCOMPARE(find<QComboBox>("kargocombo")->itemText(0), QStringLiteral(" "));
        QCOMPARE(find<QComboBox>("kargocombo")->currentIndex(), 1);
        QCOMPARE(find<QLabel>("uyarikargo")->text(), QStringLiteral("Saat 16:00'ya kadar"));
    }

    void severalFirmsWaitForAChoice()
    {
        // With two firms the combo stays on the blank entry and no note is shown until the user
        // picks one.
        answerFirms({{QStringLiteral("ARAS"), 7, QStringLiteral("Aras notu")}, {QStringLiteral("MNG"), 8, QString()}});
        showTab();
        pickShipping(0);
        QCOMPARE(find<QComboBox>("kargocombo")->count(), 3);
        QCOMPARE(find<QComboBox>("kargocombo")->currentIndex(), 0);
        QVERIFY(find<QLabel>("uyarikargo")->text().isEmpty());
        MessageRecorder messages;
        // The window must be active, or focus moving to the combo could not be observed.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        find<QPushButton>("Button1")->click();
        QCOMPARE(messages.texts(), QStringList{"Lütfen Kargo  Seçiniz !"});
        QTRY_VERIFY(find<QComboBox>("kargocombo")->hasFocus());

        find<QComboBox>("kargocombo")->setCurrentIndex(1);
        // The change handler is called by hand after each programmatic index change.
        order()->kargocomboChange();
        QCOMPARE(find<QLabel>("uyarikargo")->text(), QStringLiteral("Aras notu"));
        find<QComboBox>("kargocombo")->setCurrentIndex(0);
        order()->kargocomboChange();
        QVERIFY(find<QLabel>("uyarikargo")->text().isEmpty());
    }

    // Two firms share a name: picking the second still shows the first one's note and sends id 5,
    // so the name lookup settles on the first match.
    void duplicateFirmNamesTakeTheFirst()
    {
        answerFirms({{QStringLiteral("YURTİÇİ"), 5, QStringLiteral("ilk")}, {QStringLiteral("YURTİÇİ"), 6, QStringLiteral("ikinci")},
            {QStringLiteral("ARAS"), 7, QString()}});
        showTab();
        pickShipping(0);
        find<QComboBox>("kargocombo")->setCurrentIndex(2); // the second of the same name
        order()->kargocomboChange();
        QCOMPARE(find<QLabel>("uyarikargo")->text(), QStringLiteral("ilk"));
        MessageRecorder messages;
        QVERIFY(send(true).shown);
        QCOMPARE(server->calls(QStringLiteral("SiparisKaydet")).value(0).params[6].toInt32(), 5);
    }

    // Each row fails exactly one check while the earlier ones pass, so the single expected message
    // shows which check comes first; the texts must match exactly, including the double space and
    // the trailing space.
    void checksInOrder_data()
    {
        QTest::addColumn<QList<int>>("ticks"); // SEC of each line
        QTest::addColumn<QStringList>("deliveries");
        QTest::addColumn<bool>("shipping");
        QTest::addColumn<int>("firms");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty basket") << QList<int>{} << QStringList{"A", "B"} << true << 1 << "Gönderilecek Parça Yok ";
        QTest::newRow("nothing ticked") << QList<int>{0, 0} << QStringList{"A", "B"} << true << 1 << "Gönderilecek Parça Yok ";
        QTest::newRow("no delivery method") << QList<int>{0, 1} << QStringList{} << true << 1 << "Lütfen Teslim Durumu Seçiniz !";
        QTest::newRow("no shipping option") << QList<int>{1} << QStringList{"A"} << false << 1 << "Lütfen Kargo Türünü Seçiniz !";
        // Two firms leave the combo on its blank entry, so only the firm check fails.
        QTest::newRow("blank firm") << QList<int>{1} << QStringList{"A"} << true << 2 << "Lütfen Kargo  Seçiniz !";
    }
    void checksInOrder()
    {
        QFETCH(QList<int>, ticks);
        QFETCH(QStringList, deliveries);
        QFETCH(bool, shipping);
        QFETCH(int, firms);
        QFETCH(QString, message);
        std::vector<BasketLine> lines;
        for (qsizetype i = 0; i < ticks.size(); ++i)
            lines.push_back(ticked(int(i) + 1, ticks[i], 10));
        basket = basketTable(lines);
        server->answer(QStringLiteral("TeslimVer"), {WireValue::table(idNameTable(deliveries))});
        std::vector<std::tuple<QString, int, QString>> f;
        for (int i = 0; i < firms; ++i)
            f.emplace_back(QStringLiteral("FİRMA %1").arg(i), i + 1, QString());
        answerFirms(f);
        showTab();
        if (shipping)
            pickShipping(0);
        MessageRecorder messages;
        find<QPushButton>("Button1")->click();
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.last().type, MsgDlgType::Warning);
        // Every validation stop is a warning with only an OK button, and nothing is saved.
        QCOMPARE(messages.last().buttons, MsgDlgButtons(MsgDlgBtn::OK));
        QCOMPARE(server->callCount(QStringLiteral("SiparisKaydet")), 0);
    }

    // Showing the tab again clears the shipping option but keeps the firm combo as it was, so
    // sending stops at the shipping check.
    void showingTheTabAgainClearsTheShippingChoice()
    {
        readyToSend();
        showTab();
        QCOMPARE(find<QComboBox>("kargocombo")->currentIndex(), 1); // the firm list survives
        MessageRecorder messages;
        find<QPushButton>("Button1")->click();
        QCOMPARE(messages.texts(), QStringList{"Lütfen Kargo Türünü Seçiniz !"});
    }

    void confirmedOrderIsSentWithTheChoicesAndTheNote()
    {
        server->answer(QStringLiteral("CariVadeGunGecmismiBul"), {WireValue::string(QStringLiteral("Vadesi geçmiş borç"))});
        readyToSend();
        QTRY_COMPARE(find<QLabel>("lbluyarbakiye")->text(), QStringLiteral("Vadesi geçmiş borç"));
        find<TRadioGroup>("teslimbox")->setItemIndex(2);
        const QString note = QStringLiteral("Birinci satır\nİkinci satır\n  üçüncü");
        find<QPlainTextEdit>("aciklamagir")->setPlainText(note);
        // The server now keeps only the unticked line, so the reload after a successful order must
        // give one record.
        basket = basketTable({ticked(12, 0, 40)}); // what the server keeps after the order
        MessageRecorder messages;
        const int loadsBefore = server->callCount(QStringLiteral("SepetVer2"));

        const Confirmation c = send(true);
        QVERIFY(c.shown);
        QCOMPARE(c.title, QStringLiteral("Sipariş Onay"));
        // Summary fields are padded names joined by CRLF, with the note appended as typed,
        // newlines and leading spaces included.
        QCOMPARE(c.summary,
            QStringLiteral("Kullanıcı: BAYI1\r\nCari     : Demo Oto Yedek Parça\r\nTeslim   : Servis\r\nKargo    : Ücretli Gönderim\r\n"
                           "Tutar    : 120,00\r\nKargo    : YURTİÇİ\r\nAçıklama : ")
                + note);
        QCOMPARE(c.warning, QStringLiteral("Vadesi geçmiş borç"));
        QCOMPARE(c.question, QStringLiteral("Yukarıda bilgileri verilen siparişi onaylıyor musunuz ?"));
        // A fixed-pitch face, so the field names line up: Courier New, or any typewriter face.
        QCOMPARE(c.summaryFont.family(), QStringLiteral("Courier New"));
        QCOMPARE(c.summaryFont.styleHint(), QFont::TypeWriter);
        QCOMPARE(c.summaryFont.pixelSize(), 16);
        QVERIFY(c.summaryFont.bold());
        QVERIFY(c.warningRed);

        const auto calls = server->calls(QStringLiteral("SiparisKaydet"));
        QCOMPARE(calls.size(), 1);
        const WireRequest &r = calls[0];
        // Seven parameters; 23 is the third delivery option, 31 the first shipping option, 5 the
        // firm id from answerFirms.
        QCOMPARE(r.params.size(), size_t(7));
        QCOMPARE(r.params[1].toInt32(), 101);
        QCOMPARE(r.params[2].toInt32(), 23); // delivery
        QCOMPARE(r.params[3].toInt32(), 31); // shipping
        QCOMPARE(r.params[4].toString(), note);
        QCOMPARE(r.params[5].toInt32(), 7);
        QCOMPARE(r.params[6].toInt32(), 5); // firm
        QCOMPARE(messages.texts(), QStringList{"Siparişiniz Gönderildi !"});
        QCOMPARE(messages.last().type, MsgDlgType::Information);
        // A successful order reloads the basket exactly once and empties the note box.
        QCOMPARE(server->callCount(QStringLiteral("SepetVer2")), loadsBefore + 1);
        QCOMPARE(sepet().recordCount(), 1);
        QVERIFY(find<QPlainTextEdit>("aciklamagir")->toPlainText().isEmpty());
        // The choices stay.
        QCOMPARE(find<TRadioGroup>("teslimbox")->itemIndex(), 2);
        QCOMPARE(find<TRadioGroup>("boxkargo")->itemIndex(), 0);
        QCOMPARE(find<QComboBox>("kargocombo")->currentIndex(), 1);
    }

    // The note box takes no more than the server stores, typed or pasted.
    void noteStopsAtWhatTheServerStores()
    {
        // Typing ten characters when five fit keeps only the first five; setting a longer text is
        // cut to the maximum.
        auto *note = find<QPlainTextEdit>("aciklamagir");
        note->setPlainText(QString(kOrderNoteMaxLength - 5, QLatin1Char('a')));
        note->moveCursor(QTextCursor::End);
        QTest::keyClicks(note, QStringLiteral("bbbbbccccc"));
        QCOMPARE(note->toPlainText(), QString(kOrderNoteMaxLength - 5, QLatin1Char('a')) + QStringLiteral("bbbbb"));
        note->setPlainText(QString(kOrderNoteMaxLength + 1000, QLatin1Char('x')));
        QCOMPARE(note->toPlainText().size(), kOrderNoteMaxLength);
    }

    // A long note wraps inside the confirmation, which stays within the screen; the summary keeps
    // the whole note.
    void longNoteWrapsInTheConfirmation()
    {
        // Over 1500 characters of words without breaks, followed by 30 short lines, so both the
        // width and the height of the dialog are tested.
        readyToSend();
        QString note;
        for (int i = 0; note.size() < 1500; ++i)
            note += QStringLiteral("kelime%1 ").arg(i);
        for (int i = 0; i < 30; ++i)
            note += QStringLiteral("\nsatır %1").arg(i);
        find<QPlainTextEdit>("aciklamagir")->setPlainText(note);
        QRect window, screen;
        QString summary;
        testing::whenModalShown([&](QWidget *modal) {
            auto *d = qobject_cast<TONAYSIP *>(modal);
            if (!d)
                return;
            window = d->frameGeometry();
            screen = d->screen()->availableGeometry();
            summary = d->Label2->text();
            // Button2 declines the order, so nothing is saved while the geometry is measured.
            d->Button2->click();
        });
        find<QPushButton>("Button1")->click();
        // A valid rectangle proves the confirmation did appear.
        QVERIFY(window.isValid());
        QVERIFY2(window.width() <= screen.width() && window.height() <= screen.height(),
            qPrintable(QStringLiteral("%1x%2 on %3x%4").arg(window.width()).arg(window.height()).arg(screen.width()).arg(screen.height())));
        QVERIFY(summary.endsWith(QStringLiteral("Açıklama : ") + note));
    }

    // Declining sends nothing, shows no message and leaves the note as typed.
    void refusedConfirmationSendsNothing()
    {
        readyToSend();
        find<QPlainTextEdit>("aciklamagir")->setPlainText(QStringLiteral("not"));
        MessageRecorder messages;
        QVERIFY(send(false).shown);
        QCOMPARE(server->callCount(QStringLiteral("SiparisKaydet")), 0);
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(find<QPlainTextEdit>("aciklamagir")->toPlainText(), QStringLiteral("not"));
    }

    // A false answer gives one error message; losing the connection gives the connection message
    // first, then the same error.
    void failedSends_data()
    {
        QTest::addColumn<bool>("connection");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("server answers false") << true << QStringList{"Sipariş Göndermede Hata"};
        QTest::newRow("no connection") << false
                                       << QStringList{QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"),
                                              "Sipariş Göndermede Hata"};
    }
    void failedSends()
    {
        QFETCH(bool, connection);
        QFETCH(QStringList, messages);
        readyToSend();
        server->answer(QStringLiteral("SiparisKaydet"), {WireValue::boolean(false)});
        find<QPlainTextEdit>("aciklamagir")->setPlainText(QStringLiteral("kalsın"));
        MessageRecorder recorder;
        const int loadsBefore = server->callCount(QStringLiteral("SepetVer2"));
        // Pings start failing only inside the hook, so the loading before the confirmation still
        // succeeds and only the send meets the dead connection.
        testing::whenModalShown([this, connection](QWidget *modal) {
            if (!connection)
                server->failPings(100);
            qobject_cast<TONAYSIP *>(modal)->Button1->click();
        });
        find<QPushButton>("Button1")->click();
        QCOMPARE(recorder.texts(), messages);
        QCOMPARE(recorder.last().type, MsgDlgType::Error);
        // After a failure the basket is not reloaded, and the note and both basket lines stay.
        QCOMPARE(server->callCount(QStringLiteral("SepetVer2")), loadsBefore);
        QCOMPARE(find<QPlainTextEdit>("aciklamagir")->toPlainText(), QStringLiteral("kalsın"));
        QCOMPARE(sepet().recordCount(), 2);
    }

    // --- the overdue warning

    void orderGoesOutBeforeTheWarningArrives()
    {
        server->answer(QStringLiteral("CariVadeGunGecmismiBul"), {WireValue::string(QStringLiteral("geç gelen uyarı"))});
        // The warning answer is held back 1500 ms, so the confirmation is up before it arrives.
        server->delay(QStringLiteral("CariVadeGunGecmismiBul"), 1500);
        readyToSend();
        MessageRecorder messages;
        const Confirmation c = send(true);
        QVERIFY(c.shown);
        // The send does not wait for the warning; the label still fills afterwards, within five
        // seconds.
        QVERIFY(c.warning.isEmpty());
        QCOMPARE(server->callCount(QStringLiteral("SiparisKaydet")), 1);
        QTRY_COMPARE_WITH_TIMEOUT(find<QLabel>("lbluyarbakiye")->text(), QStringLiteral("geç gelen uyarı"), 5000);
    }

    // An unreachable server leaves the earlier text; a reachable server whose method fails clears
    // the label; neither case shows a message.
    void warningFailuresLeaveTheLabelAndSayNothing_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("label");
        QTest::newRow("server unreachable: label untouched") << false << "önceki";
        QTest::newRow("method error: empty warning") << true << "";
    }
    void warningFailuresLeaveTheLabelAndSayNothing()
    {
        QFETCH(bool, reachable);
        QFETCH(QString, label);
        MessageRecorder messages;
        server->fail(QStringLiteral("CariVadeGunGecmismiBul"), QStringLiteral("sorgu hatası"));
        if (!reachable)
            server->failPings(100);
        find<QLabel>("lbluyarbakiye")->setText(QStringLiteral("önceki"));
        // Called directly, so only the warning query runs, without a basket or choices load.
        order()->CariBakiyeUyariBak();
        QVERIFY(JobGuard::waitForIdle(15000));
        QCOMPARE(find<QLabel>("lbluyarbakiye")->text(), label);
        QVERIFY(messages.texts().isEmpty());
    }

    void theLastWarningToFinishDecides()
    {
        // Counts the calls to the handler, which may run on another thread, hence the atomic.
        std::atomic<int> n{0};
        server->answerWith(QStringLiteral("CariVadeGunGecmismiBul"), [&n](const WireRequest &) {
            const int i = n++;
            if (i == 0)
                QThread::msleep(600); // the first showing's answer comes last
            return std::vector<WireValue>{WireValue::string(i == 0 ? QStringLiteral("ilk") : QStringLiteral("ikinci"))};
        });
        order()->CariBakiyeUyariBak();
        // Waiting until the first call has reached the handler fixes the order of the two requests
        // before the second starts.
        QTRY_COMPARE(n.load(), 1);
        order()->CariBakiyeUyariBak();
        QVERIFY(JobGuard::waitForIdle(15000));
        // The first request answers last and its text remains, so the answer that finishes last
        // sets the label.
        QCOMPARE(find<QLabel>("lbluyarbakiye")->text(), QStringLiteral("ilk"));
    }
};



// Creates the application object and runs every private slot in turn, with init and cleanup around
// each.
QTEST_MAIN(TestBasketOrder)
#include "tst_basket_order.moc"
