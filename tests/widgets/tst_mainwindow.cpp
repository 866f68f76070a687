/*
 * Tests the main window (TForm1) against a fake server and a fake external-address service: its
 * controls, pages and menus as built, the sign-in start-up, the ordered first load, the handling
 * of banner, badge and scrolling-text answers, the per-user-type column rules, the exit question
 * and switching customers. init gives every test a fresh FakeServer, IpService, identity sources,
 * settings file and first-load answers. script records each answered method in order, so tests can
 * check the call sequence. start installs a hook that answers the sign-in dialog, signedIn then
 * runs FormCreate and waits for ilkYuklemeBitti, and cleanup checks no exit was requested before
 * tearing down.
 */
#include "customerchoice.h"
#include "testhome.h"
#include "windowtest.h"
#include "fakeclient.h"
#include "fakeserver.h"
#include "ipservice.h"

#include "client/shell/startup.h"
#include "client/content/acilisreklam.h"
#include "client/shell/tform1.h"
#include "client/signin/girisform.h"
#include "platform/async.h"
#include "platform/identity.h"
#include "platform/processexit.h"
#include "platform/testing/messagerecorder.h"
#include "platform/testing/shellrecorder.h"
#include "rpc/baglandene.h"
#include "widgets/countedtab.h"
#include "widgets/gifencoder.h"
#include "widgets/gifresim.h"
#include "widgets/grid/gridview.h"
#include "widgets/marquee.h"
#include "widgets/messagebox.h"
#include "widgets/testing/modalanswerer.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMovie>
#include <QScreen>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace dovrek;
using dovrek::test::FakeServer;
using dovrek::test::child;
using dovrek::test::IpService;
using dovrek::testing::MessageRecorder;

namespace {
// Casts the plain int straight to UserType, so the data rows can also pass 0 and 5, which have no
// rules of their own.
TSonucBilgisi account(int musteriTipi)
{
    return test::signInRecord(UserType(musteriTipi));
}

// Builds a customer table whose rows differ only in the number column: rows = 2 gives numbers 900
// and 901, both with the same code and the given name. rows = 0 gives the columns with no rows, a
// search that finds nothing.
std::shared_ptr<TableData> customers(const QString &name, int rows = 1)
{
    auto t = std::make_shared<TableData>();
    t->columns.emplace_back(FieldDef{QStringLiteral("CARINO"), FieldType::Int32});
    t->columns.emplace_back(FieldDef{QStringLiteral("CARIKOD"), FieldType::String});
    t->columns.emplace_back(FieldDef{QStringLiteral("CARIADI"), FieldType::String});
    for (int i = 0; i < rows; ++i) {
        t->columns[0].appendInt(900 + i);
        t->columns[1].appendString(QStringLiteral("120.900"));
        t->columns[2].appendString(name);
    }
    // Columns are filled one by one, so the row count has to be set separately to match them.
    t->rowCount = rows;
    return t;
}

// Each row holds the four counts in column order SEPET, YENI, KAMPANYA, DUYURU, then BAKIYE. The
// counts pass through qint64, so a fraction there would be cut (2.5 becomes 2); only the fifth
// value keeps its fraction.
std::shared_ptr<TableData> badges(std::initializer_list<std::array<double, 5>> rows)
{
    auto t = std::make_shared<TableData>();
    for (const char *n : {"SEPET", "YENI", "KAMPANYA", "DUYURU"})
        t->columns.emplace_back(FieldDef{QString::fromLatin1(n), FieldType::Int32});
    t->columns.emplace_back(FieldDef{QStringLiteral("BAKIYE"), FieldType::Double});
    for (const auto &r : rows) {
        for (int c = 0; c < 4; ++c)
            t->columns[size_t(c)].appendInt(qint64(r[size_t(c)]));
        t->columns[4].appendDouble(r[4]);
    }
    t->rowCount = int(rows.size());
    return t;
}

QImage filled(QSize size, QColor c)
{
    // A solid single-colour image, used as raw material for the banner answers.
    QImage img(size, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

QByteArray gif(QSize size)
{
    // Two solid frames, red then yellow, so the result is a real animated GIF of the requested
    // size.
    return encodeAnimatedGif({filled(size, Qt::red), filled(size, Qt::yellow)}, 80);
}

QByteArray bmp(QSize size)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, so the BMP encoding ends up in the returned array.
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    filled(size, Qt::darkBlue).save(&b, "BMP");
    return bytes;
}

std::vector<WireValue> streamAnswer(const QByteArray &bytes, qint64 announced = -1)
{
    // Picture methods answer with an announced 64-bit length followed by the stream. A negative
    // announced value (the default) uses the real length; any other value is sent as is, so a test
    // can announce 0 or more bytes than it sends.
    return {WireValue::int64(announced < 0 ? bytes.size() : announced), WireValue::stream(bytes)};
}

void writeIni(const QString &text)
{
    // The sign-in form reads its remembered user from this file. A failed QVERIFY here only
    // returns from this helper; the test function itself carries on.
    QFile f(Tgirisform::ayarDosyasi());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Fake external-address service handed to the client through config; tests script its lookups
    // with answerFirst.
    std::unique_ptr<IpService> ip;
    // Replaces the identity sources for one test; reset in cleanup before the server goes.
    std::unique_ptr<ScopedIdentitySources> identity;
    QStringList order; // server methods in the order they were called
    // Guards order, which the answer callbacks made by script append to.
    QMutex orderMutex;
    // Set up once in initTestCase; cleanup asks it whether anything requested the process to exit.
    dovrek::test::TestHome home;

    // Points the client at this test's fake server and address service, so it may only be called
    // after init has created them.
    DeploymentConfig config() const { return test::fakeClientConfig(*server, ip.get()); }

    // Answers the method and notes when it was called.
    void script(const QString &method, std::vector<WireValue> values)
    {
        // method and values are captured by value, so every call returns the same answer and
        // records the method again. The tests rely on a later script for a method replacing the
        // answer set earlier in init.
        server->answerWith(method, [this, method, values](const WireRequest &) {
            QMutexLocker lock(&orderMutex);
            order << method;
            return values;
        });
    }

    void scriptFirstLoad()
    {
        script(QStringLiteral("KayanYaziGetir"), {WireValue::string(QStringLiteral("<b>Hoş geldiniz</b> kampanya"))});
        script(QStringLiteral("BannerResimVer"), streamAnswer(gif(QSize(300, 90))));
        script(QStringLiteral("BannerResimVer2"), streamAnswer(gif(QSize(800, 30))));
        script(QStringLiteral("BannerResimVer3"), streamAnswer(bmp(QSize(600, 24))));
        script(QStringLiteral("AcilisReklamAdet"), {WireValue::int32(3)});
        script(QStringLiteral("BalonGetir"), {WireValue::table(badges({{4, 0, 2, 9, 1}}))});
        script(QStringLiteral("DepartmanlariVer"), {WireValue::string(QStringLiteral("FREN|MOTOR"))});
    }

    // Creates the window and runs its start-up with the sign-in answered by pressing "Giriş".
    std::unique_ptr<TForm1> start(bool signIn = true)
    {
        // The window is built before the hook is installed; the hook only acts once a modal dialog
        // appears during FormCreate.
        auto w = std::make_unique<TForm1>(config());
        testing::whenModalShown([signIn](QWidget *modal) {
            auto *giris = qobject_cast<Tgirisform *>(modal);
            // Other modal dialogs are left for their own handling; only the sign-in form is
            // answered here.
            if (!giris)
                return;
            // Button1 signs in and Button2 cancels, which cancelledSignInEnds uses to reach the
            // exit path.
            if (signIn)
                giris->Button1->click();
            else
                giris->Button2->click();
            // A sign-in that does not end would hold the test in the dialog's loop.
            QTimer::singleShot(20000, giris, &QDialog::reject);
        });
        return w;
    }

    // Start-up through the first load's end.
    std::unique_ptr<TForm1> signedIn()
    {
        // The spy is created before FormCreate, so a first-load end signalled during FormCreate is
        // not missed. A null result, on a refused sign-in or a load that takes over 15 seconds,
        // lets callers fail with QVERIFY(w).
        auto w = start();
        QSignalSpy done(w.get(), &TForm1::ilkYuklemeBitti);
        if (!w->FormCreate())
            return nullptr;
        w->show();
        if (!done.wait(15000))
            return nullptr;
        return w;
    }

private slots:
    void initTestCase()
    {
        // One test home for every test in the class.
        QVERIFY(home.setUp());
        // The first load announces three advertisements; their slideshow has tests of its own.
        setSlideshowHook([](Tacilisreklam &) { return int(QDialog::Rejected); });
    }

    void init()
    {
        // Fresh fakes each time, so answers, failures and call counts never leak from one test to
        // the next.
        server = std::make_unique<FakeServer>();
        ip = std::make_unique<IpService>();
        identity = std::make_unique<ScopedIdentitySources>(test::testIdentity());
        order.clear();
        // The pause hook is given an empty function, so repeated connection attempts do not wait.
        setBaglanDenePause([](int) {});
        // A remembered user and password, which the tests later expect to see as the shown user
        // name.
        writeIni(QStringLiteral("[kullanici]\nisim=BAYI1\nsifre=GIZLI1\nhatırla=1\n"));
        // Answered with answer rather than script, so the sign-in itself is not recorded and order
        // starts with the first load. The default account is type 3, which has no customer
        // chooser.
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(account(3).toWire())});
        scriptFirstLoad();
    }

    void cleanup()
    {
        // Checked before teardown, so a test that ended the program without an ExitInterceptor
        // fails here.
        QVERIFY(!home.exitRequested());
        // Torn down in the reverse order of init.
        identity.reset();
        ip.reset();
        server.reset();
        test::endOfWindowTest();
    }

    void visualStyle()
    {
        // A known style puts a tab-bar rule into the application's style sheet.
        QVERIFY(applyVisualStyle("Sapphire Kamri"));
        const QString sheet = qApp->styleSheet();
        QVERIFY(sheet.contains(QStringLiteral("QTabBar::tab")));
        // A style that is not among the resources leaves the look as it was.
        QTest::ignoreMessage(QtWarningMsg, "Visual style \"Yok Boyle Bir Stil\" not found; the default look stays.");
        QVERIFY(!applyVisualStyle("Yok Boyle Bir Stil"));
        QCOMPARE(qApp->styleSheet(), sheet);
        // Clears the sheet, so later tests do not run with this style.
        qApp->setStyleSheet(QString());
    }

    void controlsAndTheirSettings()
    {
        // Built only, neither shown nor signed in, so every value checked here is the design-time
        // state.
        TForm1 w(config());
        // QVERIFY2 names the missing control on failure.
        for (const char *name :
            {"Panel1", "kullanicilbl", "cariadilbl", "saticilbl", "GifResim1", "Button3", "RxGIFAnimator2",
                "SpeedButton1", "SpeedButton2", "gifstokara", "gifyeniler", "gifkampanyali", "gifduyuru", "gifekstre",
                "gifoncekiler", "gifdosyalar", "araedit", "musteritus", "sPageControl1", "Panel5", "kayanyazi",
                "RealTimeMarquee1", "Image3"})
            QVERIFY2(w.findChild<QWidget *>(QString::fromLatin1(name)), name);
        QCOMPARE(child<QToolButton>(&w, "SpeedButton1")->toolTip(), QStringLiteral("Temizle"));
        QCOMPARE(child<QToolButton>(&w, "SpeedButton2")->toolTip(), QStringLiteral("Ara"));
        // The seven busy indicators start hidden at 28x27.
        for (TBusyIndicator *g : {child<TBusyIndicator>(&w, "gifstokara"), child<TBusyIndicator>(&w, "gifyeniler"), child<TBusyIndicator>(&w, "gifkampanyali"), child<TBusyIndicator>(&w, "gifduyuru"), child<TBusyIndicator>(&w, "gifekstre"), child<TBusyIndicator>(&w, "gifoncekiler"),
                 child<TBusyIndicator>(&w, "gifdosyalar")}) {
            QVERIFY(g->isHidden());
            QCOMPARE(g->size(), QSize(28, 27));
        }
        QVERIFY(child<QPushButton>(&w, "musteritus")->isHidden());
        QCOMPARE(child<QPushButton>(&w, "musteritus")->text(), QStringLiteral("Başka Cari Seç"));
        QCOMPARE(child<QLineEdit>(&w, "araedit")->width(), 340);
        QCOMPARE(child<QLineEdit>(&w, "araedit")->font().pixelSize(), 20);
        QCOMPARE(child<QWidget>(&w, "Panel1")->height(), 100);
        // The strip has no height until a banner answer arrives.
        QCOMPARE(child<TGifResim>(&w, "RxGIFAnimator2")->height(), 0);
        QCOMPARE(child<QWidget>(&w, "Panel5")->height(), 40);
        QVERIFY(child<TMarquee>(&w, "RealTimeMarquee1")->isHidden());
        QVERIFY(child<QLabel>(&w, "Image3")->isHidden());
        // The top scrolling line holds nothing and does not run before the first load.
        QVERIFY(!child<TMarquee>(&w, "kayanyazi")->isActive());
        QCOMPARE(child<TMarquee>(&w, "kayanyazi")->itemCount(), 0);
        QCOMPARE(child<QToolButton>(&w, "Button3")->menu(), child<QMenu>(&w, "Genelmenu"));
        QVERIFY(child<QToolButton>(&w, "Button3")->text().isEmpty());
        // The page control uses CountedTabBar, whose captions take the "count=text" form checked
        // by the later tests.
        QVERIFY(qobject_cast<CountedTabBar *>(child<QTabWidget>(&w, "sPageControl1")->tabBar()));

        // Typed text becomes upper case.
        QTest::keyClicks(child<QLineEdit>(&w, "araedit"), QStringLiteral("fren"));
        QCOMPARE(child<QLineEdit>(&w, "araedit")->text(), QStringLiteral("FREN"));
    }

    void pagesInOrder()
    {
        TForm1 w(config());
        // names[i] and captions[i] describe the page at index i, so both lists must keep the page
        // order.
        const QStringList names = {"sstoklistesi", "ssepet", "sonceki", "sccariekstre", "syeniler", "skampanyali",
            "sTabSheetduyuru", "sTabbakiyeler", "ss", "tabdosyalar"};
        const QStringList captions = {"Stok Listesi", "Sepet", "Önceki Siparişler", "Cari Ekstre", "Yeni Stoklar",
            "Kampanyalı Stoklar", "Duyurular", "Bakiyeler", "Sanal Pos", "Dosyalar"};
        QCOMPARE(child<QTabWidget>(&w, "sPageControl1")->count(), 10);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(child<QTabWidget>(&w, "sPageControl1")->widget(i)->objectName(), names[i]);
            QCOMPARE(child<QTabWidget>(&w, "sPageControl1")->tabText(i), captions[i]);
            QVERIFY2(!child<QTabWidget>(&w, "sPageControl1")->tabIcon(i).isNull(), qPrintable(names[i]));
        }
        QCOMPARE(child<QTabWidget>(&w, "sPageControl1")->currentWidget(), child<QWidget>(&w, "sstoklistesi"));
        // Tab rectangles only get their real size once the window is laid out and exposed, hence
        // the resize, show and wait before checking tab 0 at 120x45.
        w.resize(1350, 652);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(child<QTabWidget>(&w, "sPageControl1")->tabBar()->tabRect(0).size(), QSize(120, 45));
    }

    void menus()
    {
        TForm1 w(config());
        QStringList general;
        // Each entry is objectName:text, with "|" appended for separators, whose text is "-". The
        // web-site item has no text until sign-in sets it.
        for (QAction *a : child<QMenu>(&w, "Genelmenu")->actions())
            general << a->objectName() + QLatin1Char(':') + a->text() + (a->isSeparator() ? QStringLiteral("|") : QString());
        QCOMPARE(general,
            QStringList({"M1:Mail Gönder", "N8:-|", "N4:Şifre Değiştirme İsteği", "N3:-|",
                "httpwwwvantorelcom1:", "N2:-|", "quickOrderItem:Hızlı Sipariş", "shortcutsItem:Kısayollar",
                "shortcutsSeparator:-|", "G1:Çıkış", "N10:-|", "R1:Raporlar"}));
        // The reports item starts hidden; adaptsToTheUserType shows it only for types 1 and 2.
        QVERIFY(!child<QAction>(&w, "R1")->isVisible());

        // Unlike the list above, no separator marker; the unnamed separators show up as ":-".
        const auto items = [](QMenu *m) {
            QStringList out;
            for (QAction *a : m->actions())
                out << a->objectName() + QLatin1Char(':') + a->text();
            return out;
        };
        QCOMPARE(items(child<QMenu>(&w, "popstok")),
            QStringList({"S2:Sepete Ekle", ":-", "B1:Sipariş Bakiyeleriniz", ":-", "S3:Siparişleri Göster", ":-",
                "cxGrid1DBTableView1CompactRows:Kompakt Satırlar"}));
        QCOMPARE(items(child<QMenu>(&w, "PopupMenu1")),
            QStringList({"Deitir1:Satır Değiştir", ":-", "SatrSil1:Satır Sil", ":-", "HepsiniSil1:Hepsini Sil", ":-",
                "cxGridDBTableView1CompactRows:Kompakt Satırlar"}));
    }

    void startUpSignsInAndLoadsInOrder()
    {
        // Created before start-up, so any message shown during sign-in or the first load is
        // caught; none is expected.
        MessageRecorder messages;
        auto w = signedIn();
        QVERIFY(w);
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("Dovrek Otomotiv B2B Programı"));
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Dovrek Otomotiv B2B"));
        QCOMPARE(messageFont().pointSize(), 15);
        // The web-site item gets its text only once sign-in is done.
        QCOMPARE(child<QAction>(w.get(), "httpwwwvantorelcom1")->text(), QStringLiteral("www.web.dovrek.test"));
        // The connection uses the fake server's port.
        QCOMPARE(w->bagc.port(), server->port());
        QCOMPARE(w->bagc.param(QStringLiteral("DatasnapContext")), QStringLiteral("datasnap/"));

        // The eight steps in their order (the header step asks nothing); after them only the
        // slideshow, opened at the end, may have asked already for its count and first picture.
        QCOMPARE(order.mid(0, 7), QStringList({"KayanYaziGetir", "BannerResimVer", "BannerResimVer2", "BannerResimVer3",
                                      "AcilisReklamAdet", "BalonGetir", "DepartmanlariVer"}));
        // Anything after the seven steps may only be the slideshow's calls, whose spellings are
        // taken as they stand.
        for (const QString &later : order.mid(7))
            QVERIFY2(later == QLatin1String("AcilisReklamAdet") || later == QLatin1String("AcilisREklamVer"), qPrintable(later));

        QCOMPARE(child<QLabel>(w.get(), "kullanicilbl")->text(), QStringLiteral("BAYI1"));
        QCOMPARE(child<QLabel>(w.get(), "cariadilbl")->text(), QStringLiteral("Demo Oto Yedek Parça"));
        QCOMPARE(child<QLabel>(w.get(), "saticilbl")->text(),
            QStringLiteral("Ayşe Yılmaz Telefonu: 0532 000 00 00 email: ayse@dovrek.test"));

        QCOMPARE(child<TMarquee>(w.get(), "kayanyazi")->itemCount(), 1);
        QVERIFY(child<TMarquee>(w.get(), "kayanyazi")->isActive());
        QVERIFY(child<TGifResim>(w.get(), "GifResim1")->holdsGif());
        QCOMPARE(child<TGifResim>(w.get(), "GifResim1")->gifMovie()->state(), QMovie::Running);
        // 30 is the height of the 800x30 strip from scriptFirstLoad.
        QCOMPARE(child<TGifResim>(w.get(), "RxGIFAnimator2")->height(), 30);
        QVERIFY(child<TGifResim>(w.get(), "RxGIFAnimator2")->holdsGif());
        QVERIFY(child<TMarquee>(w.get(), "RealTimeMarquee1")->isVisible());
        QVERIFY(child<TMarquee>(w.get(), "RealTimeMarquee1")->isActive());
        QCOMPARE(child<TMarquee>(w.get(), "RealTimeMarquee1")->height(), 24);
        // Panel5 was 40 at design time; the 24-tall bottom picture makes it 64.
        QCOMPARE(child<QWidget>(w.get(), "Panel5")->height(), 64);
        // The bottom line shows the 600x24 BMP at its own size.
        QCOMPARE(child<TMarquee>(w.get(), "RealTimeMarquee1")->itemRect(0).size(), QSize(600, 24));

        // The advertisement count comes from the AcilisReklamAdet answer of 3.
        QCOMPARE(w->_acilisadet, 3);
        // The announcements caption shows that count of 3, not the DUYURU column value of 9.
        QCOMPARE(test::tabCaption(w.get(), "sTabSheetduyuru"), QStringLiteral("3=Duyurular"));
        // The other captions come from the badge row {4, 0, 2, 9, 1}: basket 4, new 0, campaign 2,
        // balances 1.
        QCOMPARE(test::tabCaption(w.get(), "ssepet"), QStringLiteral("4=Sepet"));
        QCOMPARE(test::tabCaption(w.get(), "syeniler"), QStringLiteral("0=Yeni Stoklar"));
        QCOMPARE(test::tabCaption(w.get(), "skampanyali"), QStringLiteral("2=Kampanyalı"));
        QCOMPARE(test::tabCaption(w.get(), "sTabbakiyeler"), QStringLiteral("1=Bakiyeler"));

        QCOMPARE(child<QTabWidget>(w.get(), "sPageControl1")->currentWidget(), child<QWidget>(w.get(), "sstoklistesi"));
        // After the load, focus rests in the search edit on the stock page.
        QCOMPARE(w->focusWidget(), child<QLineEdit>(w.get(), "araedit"));

        // The sign-in went out with the workstation identifier; the record keeps the addresses.
        QCOMPARE(server->calls(QStringLiteral("BuyukGetir")).first().params.at(0).toString(), QStringLiteral("WD7788"));
        QCOMPARE(w->sbilgi.Disip(), QStringLiteral("85.105.1.2"));
        QCOMPARE(w->sbilgi.BilgiSayarAdi(), QStringLiteral("BAYI-PC"));
    }

    void lastBadgeRowWinsAndFractionsStay()
    {
        // With two rows only the second counts: 5, 6 and 7 for the pages and 2.5 for balances.
        script(QStringLiteral("BalonGetir"), {WireValue::table(badges({{4, 0, 2, 9, 1}, {5, 6, 7, 8, 2.5}}))});
        auto w = signedIn();
        QVERIFY(w);
        QCOMPARE(test::tabCaption(w.get(), "ssepet"), QStringLiteral("5=Sepet"));
        QCOMPARE(test::tabCaption(w.get(), "syeniler"), QStringLiteral("6=Yeni Stoklar"));
        QCOMPARE(test::tabCaption(w.get(), "skampanyali"), QStringLiteral("7=Kampanyalı"));
        // The fractional balance is kept and shown with a comma as the decimal separator.
        QCOMPARE(test::tabCaption(w.get(), "sTabbakiyeler"), QStringLiteral("2,5=Bakiyeler"));
        // Unchanged at 3, because this caption follows the advertisement count, not the badge
        // table.
        QCOMPARE(test::tabCaption(w.get(), "sTabSheetduyuru"), QStringLiteral("3=Duyurular"));
    }

    void bannerAnswers_data()
    {
        QTest::addColumn<QByteArray>("top");
        QTest::addColumn<qint64>("topAnnounced");
        QTest::addColumn<QByteArray>("bottom");
        QTest::addColumn<qint64>("bottomAnnounced");
        QTest::addColumn<int>("stripHeight");
        QTest::addColumn<int>("panelHeight");
        const QByteArray strip = gif(QSize(800, 30));
        const QByteArray picture = bmp(QSize(600, 24));
        // Each row sends a strip answer and a bottom answer. Zero announced bytes leaves the strip
        // at 0 and the panel at 40.
        QTest::newRow("nothing announced") << QByteArray() << qint64(0) << QByteArray() << qint64(0) << 0 << 40;
        // Fewer bytes than announced for both pictures: neither is shown, as if nothing came.
        QTest::newRow("short transfers") << strip.left(20) << qint64(strip.size()) << picture.left(30)
                                         << qint64(picture.size()) << 0 << 40;
        // A full strip shows it at height 30, while the ten bottom bytes are not a usable picture,
        // so the panel stays at 40.
        QTest::newRow("ten bytes at the bottom") << strip << qint64(-1) << QByteArray("BM12345678") << qint64(-1) << 30
                                                 << 40;
        // A BMP where a GIF is expected and a GIF where a BMP is expected: neither is used.
        QTest::newRow("wrong formats") << bmp(QSize(10, 10)) << qint64(-1) << gif(QSize(10, 10)) << qint64(-1) << 0 << 40;
    }
    void bannerAnswers()
    {
        QFETCH(QByteArray, top);
        QFETCH(qint64, topAnnounced);
        QFETCH(QByteArray, bottom);
        QFETCH(qint64, bottomAnnounced);
        // The top banner always comes back empty, so GifResim1 keeps its design-time picture in
        // every row.
        script(QStringLiteral("BannerResimVer"), streamAnswer(QByteArray(), 0));
        script(QStringLiteral("BannerResimVer2"), streamAnswer(top, topAnnounced));
        script(QStringLiteral("BannerResimVer3"), streamAnswer(bottom, bottomAnnounced));
        auto w = signedIn();
        QVERIFY(w);
        // QTEST compares against the data column of that name for the current row.
        QTEST(child<TGifResim>(w.get(), "RxGIFAnimator2")->height(), "stripHeight");
        QTEST(child<QWidget>(w.get(), "Panel5")->height(), "panelHeight");
        QVERIFY(child<TMarquee>(w.get(), "RealTimeMarquee1")->isHidden());
        QVERIFY(!child<TGifResim>(w.get(), "GifResim1")->holdsGif()); // the design-time picture stays
        QVERIFY(child<TGifResim>(w.get(), "GifResim1")->pictureSize().isValid());
    }

    void blankScrollingTextLeavesAnEmptyRunningLine()
    {
        // Text of spaces adds no item, yet the line is still started.
        script(QStringLiteral("KayanYaziGetir"), {WireValue::string(QStringLiteral("   "))});
        auto w = signedIn();
        QVERIFY(w);
        QCOMPARE(child<TMarquee>(w.get(), "kayanyazi")->itemCount(), 0);
        QVERIFY(child<TMarquee>(w.get(), "kayanyazi")->isActive());
    }

    // A step that cannot connect shows the connection message once and the others still run;
    // a step whose server call fails is skipped silently.
    void failingStepsAreSkipped()
    {
        // The badge call fails on the server side; the basket caption then stays plain "Sepet"
        // with no message.
        server->fail(QStringLiteral("BalonGetir"), QStringLiteral("tablo yok"));
        MessageRecorder messages;
        auto w = start();
        // The spy must exist before FormCreate, which starts the first load.
        QSignalSpy done(w.get(), &TForm1::ilkYuklemeBitti);
        // Once the sign-in has its answer, the next eleven opens (all attempts of the first step) are refused.
        const std::vector<WireValue> reply{WireValue::object(account(3).toWire())};
        // The refusals are armed only inside the sign-in answer, so the sign-in itself still
        // connects and only the first step's connection attempts are refused; that is why
        // KayanYaziGetir is never called.
        server->answerWith(QStringLiteral("BuyukGetir"), [this, reply](const WireRequest &) {
            server->failPings(11);
            return reply;
        });
        QVERIFY(w->FormCreate());
        QVERIFY(done.wait(15000));
        // Exactly one message, the connection message, and it is shown as an error.
        QCOMPARE(messages.texts(), QStringList{kBaglantiKurulamiyor});
        QCOMPARE(messages.last().type, MsgDlgType::Error);
        QCOMPARE(child<TMarquee>(w.get(), "kayanyazi")->itemCount(), 0);
        QCOMPARE(server->callCount(QStringLiteral("KayanYaziGetir")), 0);
        // The advertisement step still ran, so the announcements caption shows 3.
        QCOMPARE(test::tabCaption(w.get(), "sTabSheetduyuru"), QStringLiteral("3=Duyurular"));
        QCOMPARE(test::tabCaption(w.get(), "ssepet"), QStringLiteral("Sepet"));
        // The last step ran once after the earlier failures.
        QCOMPARE(server->callCount(QStringLiteral("DepartmanlariVer")), 1);
    }

    void adaptsToTheUserType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("musteritus");
        QTest::addColumn<bool>("raporlar");
        QTest::addColumn<bool>("campaignTab");
        QTest::addColumn<QStringList>("rules");
        // Each rule is written as "grid field +/-": the salesperson types show these fields, type
        // 2 adds one more, types 3 and 4 hide fields, and types 0 and 5 get no rules.
        const QStringList salesperson = {"Stock KALAN +", "Campaign KALAN +", "Basket KALAN +", "NewProducts KALAN +",
            "Stock ALINANSIPARIS +", "Stock VERILENSIPARIS +", "NewProducts ALINANSIPARIS +",
            "NewProducts VERILENSIPARIS +", "Campaign ALINANSIPARIS +", "Campaign VERILENSIPARIS +",
            "OrderMovements ELDEKI +", "Balances ELDEKI +", "Balances ALINANSIPARIS +", "Balances VERILENSIPARIS +"};
        QTest::newRow("1 salesperson") << 1 << true << true << true << salesperson;
        QTest::newRow("2 salesperson with prices") << 2 << true << true << true << salesperson + QStringList{"Balances ILKFIYAT +"};
        QTest::newRow("3 customer") << 3 << false << false << true
                                    << QStringList{"Basket DURUM -", "OrderMovements DURUM -", "Balances DURUM -"};
        QTest::newRow("4 customer without campaigns")
            << 4 << false << false << false << QStringList{"Stock K -", "Stock KAMPFIYAT -", "NewProducts K -", "NewProducts KAMPFIYAT -"};
        QTest::newRow("5 unknown") << 5 << false << false << true << QStringList();
        QTest::newRow("0 unknown") << 0 << false << false << true << QStringList();
    }
    void adaptsToTheUserType()
    {
        QFETCH(int, type);
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(account(type).toWire())});
        server->answer(QStringLiteral("CariAra"), {WireValue::table(customers(QStringLiteral("Seçilen Müşteri")))});
        // Types 1 and 2 make start-up pick a customer, so the status counts are answered and row 0
        // of the search is chosen in advance.
        if (type == 1 || type == 2) {
            test::answerStatusCounts(*server);
            test::chooseCustomer(0);
        }
        auto w = signedIn();
        QVERIFY(w);
        QTEST(child<QPushButton>(w.get(), "musteritus")->isVisible(), "musteritus");
        QTEST(child<QAction>(w.get(), "R1")->isVisible(), "raporlar");
        QTEST(child<QTabWidget>(w.get(), "sPageControl1")->isTabVisible(child<QTabWidget>(w.get(), "sPageControl1")->indexOf(child<QWidget>(w.get(), "skampanyali"))), "campaignTab");
        QStringList rules;
        // Indexed by int(r.grid), so this order must match the UserGrid enumerators.
        const char *grids[] = {"Stock", "Campaign", "Basket", "NewProducts", "OrderMovements", "Balances"};
        for (const ColumnRule &r : w->kolonKurallari()) {
            // A column is either shown and offered for choice, or hidden and not offered.
            QCOMPARE(r.visible, r.customizable); // shown and offered, or hidden and not offered
            rules << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(grids[int(r.grid)]), r.field, r.visible ? "+" : "-");
        }
        QTEST(rules, "rules");
        // The rules reach the new-products and campaign grids.
        for (const ColumnRule &r : w->kolonKurallari()) {
            // Only the new-products and campaign grids are checked here; rules for other grids are
            // skipped.
            const char *grid = r.grid == UserGrid::NewProducts ? "cxGrid6" : r.grid == UserGrid::Campaign ? "cxkampanyali" : nullptr;
            if (grid)
                QCOMPARE(child<GridView>(w.get(), grid)->column(r.field)->isVisible(), r.visible);
        }
        // The header shows the customer picked during start-up.
        if (type == 1 || type == 2)
            QCOMPARE(child<QLabel>(w.get(), "cariadilbl")->text(), QStringLiteral("Seçilen Müşteri"));
    }

    void columnRulesApplyByField()
    {
        // KALAN starts hidden and locked, "k" is in lower case, and STOKADI has no rule at all.
        std::vector<GridColumn> stock(3);
        stock[0].field = QStringLiteral("KALAN");
        stock[0].visible = false;
        stock[0].customizable = false;
        stock[1].field = QStringLiteral("k");
        stock[2].field = QStringLiteral("STOKADI");
        // Type 1 has a "Stock KALAN +" rule, so the column becomes shown and customizable.
        applyColumnRules(userTypeAdaptation(1).columns, UserGrid::Stock, stock);
        QVERIFY(stock[0].visible && stock[0].customizable);
        // Type 4's "Stock K -" rule hides the column named "k", so field names match regardless of
        // case.
        applyColumnRules(userTypeAdaptation(4).columns, UserGrid::Stock, stock);
        QVERIFY(!stock[1].visible && !stock[1].customizable);
        QVERIFY(stock[2].visible && stock[2].customizable);
        // Rules of other grids leave this one alone.
        applyColumnRules(userTypeAdaptation(3).columns, UserGrid::Stock, stock);
        QVERIFY(stock[0].visible);
    }

    // The sign-in dialog comes up in the middle of the screen, not over the main window, which is
    // not shown yet and lies wherever it was created.
    void signInDialogIsCentredOnTheScreen()
    {
        TForm1 w(config());
        QRect shownAt;
        // The hook records where the dialog appeared, then signs in as start does.
        testing::whenModalShown([&shownAt](QWidget *modal) {
            auto *giris = qobject_cast<Tgirisform *>(modal);
            if (!giris)
                return;
            shownAt = giris->geometry();
            giris->Button1->click();
            QTimer::singleShot(20000, giris, &QDialog::reject);
        });
        QVERIFY(w.FormCreate());
        // The sign-in dialog keeps its fixed 368x550 size.
        QCOMPARE(shownAt.size(), QSize(368, 550));
        // Within what a window frame adds.
        const QPoint off = shownAt.center() - QGuiApplication::primaryScreen()->availableGeometry().center();
        // Allows up to 8 pixels of combined horizontal and vertical offset.
        QVERIFY2(off.manhattanLength() <= 8, qPrintable(QStringLiteral("%1,%2 off").arg(off.x()).arg(off.y())));
    }

    void cancelledSignInEnds()
    {
        // Catches the exit request so the test process keeps running and the code can be checked.
        ExitInterceptor exits;
        auto w = start(false);
        // A cancelled sign-in makes FormCreate return false and requests exit with code 0.
        QVERIFY(!w->FormCreate());
        QCOMPARE(exits.lastCode(), std::optional<int>(0));
        // Background jobs are allowed to finish first, so an empty order really means no first
        // load started.
        QVERIFY(JobGuard::waitForIdle(5000));
        QVERIFY(order.isEmpty()); // no first load
        QVERIFY(!w->isVisible());
    }

    void noExternalAddressAfterSignInEnds()
    {
        ip->answerFirst({QStringLiteral("85.105.1.2"), QString()}); // the worker's second lookup comes back empty
        // With one address lookup coming back empty, sign-in ends the program with code 0 instead
        // of loading.
        ExitInterceptor exits;
        auto w = start();
        QVERIFY(!w->FormCreate());
        QCOMPARE(exits.lastCode(), std::optional<int>(0));
        QVERIFY(JobGuard::waitForIdle(5000));
        QVERIFY(order.isEmpty());
    }

    void exitQuestion()
    {
        auto w = signedIn();
        QVERIFY(w);
        // Recorder and interceptor are created after start-up, so only the exit question and its
        // outcome are counted.
        MessageRecorder messages;
        ExitInterceptor exits;
        // Answering No keeps the window open and requests no exit.
        messages.answerNext(mrNo);
        w->close();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Programdan Çıkmak İstiyor musunuz ?")});
        const MessageRequest q = messages.last();
        QCOMPARE(q.type, MsgDlgType::Confirmation);
        QCOMPARE(q.buttons, MsgDlgButtons(MsgDlgBtn::Yes | MsgDlgBtn::No));
        QCOMPARE(q.defaultButton, MsgDlgBtn::Yes);
        QVERIFY(w->isVisible());
        QVERIFY(!exits.requested());

        // "Çıkış" asks the same; "Evet" ends the process with 0 and nothing more is asked.
        messages.answerNext(mrYes);
        child<QAction>(w.get(), "G1")->trigger();
        // Two messages in all: the one from close and the one from the menu item.
        QCOMPARE(messages.count(), 2);
        QCOMPARE(exits.count(), 1);
        QCOMPARE(exits.lastCode(), std::optional<int>(0));
        // The exit goes through the intercepted exit request, not through closing the window.
        QVERIFY(w->isVisible()); // never closed the ordinary way
    }

    void webSiteMenuItem()
    {
        auto w = signedIn();
        QVERIFY(w);
        // Records opened addresses instead of starting a browser.
        testing::ShellRecorder shell;
        child<QLineEdit>(w.get(), "araedit")->setText(QStringLiteral("FREN"));
        child<QTabWidget>(w.get(), "sPageControl1")->setCurrentWidget(child<QWidget>(w.get(), "ssepet"));
        // Another page and another focused widget, to show the menu item brings focus back
        // regardless.
        child<QPushButton>(w.get(), "musteritus")->setFocus();
        child<QAction>(w.get(), "httpwwwvantorelcom1")->trigger();
        QCOMPARE(shell.openedUrls(), QList<QUrl>{QUrl(QStringLiteral("http://web.dovrek.test/"))});
        // Focus returns to the search edit with its whole text selected.
        QCOMPARE(w->focusWidget(), child<QLineEdit>(w.get(), "araedit"));
        QCOMPARE(child<QLineEdit>(w.get(), "araedit")->selectedText(), QStringLiteral("FREN"));
    }

    void switchingCustomer()
    {
        // Type 1 uses the customer chooser, both at start-up and through musteritus.
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(account(1).toWire())});
        server->answer(QStringLiteral("CariAra"), {WireValue::table(customers(QStringLiteral("İlk Müşteri")))});
        test::answerStatusCounts(*server);
        test::chooseCustomer(0);
        auto w = signedIn();
        QVERIFY(w);
        QCOMPARE(child<QLabel>(w.get(), "cariadilbl")->text(), QStringLiteral("İlk Müşteri"));
        // A made-up count of 12 on the stock page, another page made current and search text
        // typed, all to see what the switch resets.
        test::setTabCaption(w.get(), "sstoklistesi", QStringLiteral("12=Stok Listesi"));
        child<QTabWidget>(w.get(), "sPageControl1")->setCurrentWidget(child<QWidget>(w.get(), "sonceki"));
        child<QLineEdit>(w.get(), "araedit")->setText(QStringLiteral("FREN"));
        server->answer(QStringLiteral("CariAra"), {WireValue::table(customers(QStringLiteral("İkinci Müşteri")))});
        test::chooseCustomer(0);
        // Picking a new customer renames the header, resets the stock caption to 0, returns to the
        // stock page and selects the search text.
        child<QPushButton>(w.get(), "musteritus")->click();
        QCOMPARE(w->sbilgi.CariAdi(), QStringLiteral("İkinci Müşteri"));
        QCOMPARE(child<QLabel>(w.get(), "cariadilbl")->text(), QStringLiteral("İkinci Müşteri"));
        QCOMPARE(test::tabCaption(w.get(), "sstoklistesi"), QStringLiteral("0=Stok Listesi"));
        QCOMPARE(child<QTabWidget>(w.get(), "sPageControl1")->currentWidget(), child<QWidget>(w.get(), "sstoklistesi"));
        QCOMPARE(child<QLineEdit>(w.get(), "araedit")->selectedText(), QStringLiteral("FREN"));

        // Closed without a choice: the header is still rewritten and the stock tab reset.
        server->answer(QStringLiteral("CariAra"), {WireValue::table(customers(QStringLiteral("x"), 0))});
        w->sbilgi.setCariAdi(QStringLiteral("Elle Değişti"));
        test::setTabCaption(w.get(), "sstoklistesi", QStringLiteral("3=Stok Listesi"));
        test::chooseCustomer(0);
        child<QPushButton>(w.get(), "musteritus")->click();
        QCOMPARE(child<QLabel>(w.get(), "cariadilbl")->text(), QStringLiteral("Elle Değişti"));
        QCOMPARE(test::tabCaption(w.get(), "sstoklistesi"), QStringLiteral("0=Stok Listesi"));
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because Q_OBJECT sits in this source file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
