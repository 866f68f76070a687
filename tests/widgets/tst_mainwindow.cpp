#include "testhome.h"
#include "fakeclient.h"
#include "fakeserver.h"
#include "ipservice.h"

#include "client/shell/startup.h"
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
using dovrek::test::IpService;
using dovrek::testing::MessageRecorder;

namespace {
TSonucBilgisi account(int musteriTipi)
{
    TSonucBilgisi r;
    r.setVarmi(true);
    r.setVersion(7);
    r.setAKTIF(1);
    r.setADI(QStringLiteral("BAYI1"));
    r.setSIFRE(QStringLiteral("GIZLI1"));
    r.setCARINO(101);
    r.setCariAdi(QStringLiteral("Demo Oto Yedek Parça"));
    r.setSaticiAdi(QStringLiteral("Ayşe Yılmaz"));
    r.setSaticiTelefon(QStringLiteral("0532 000 00 00"));
    r.setSaticiMail(QStringLiteral("ayse@dovrek.test"));
    r.setMusteriTipi(musteriTipi);
    return r;
}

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
    t->rowCount = rows;
    return t;
}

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
    QImage img(size, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

QByteArray gif(QSize size)
{
    return encodeAnimatedGif({filled(size, Qt::red), filled(size, Qt::yellow)}, 80);
}

QByteArray bmp(QSize size)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    filled(size, Qt::darkBlue).save(&b, "BMP");
    return bytes;
}

std::vector<WireValue> streamAnswer(const QByteArray &bytes, qint64 announced = -1)
{
    return {WireValue::int64(announced < 0 ? bytes.size() : announced), WireValue::stream(bytes)};
}

void writeIni(const QString &text)
{
    QFile f(Tgirisform::ayarDosyasi());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<IpService> ip;
    std::unique_ptr<ScopedIdentitySources> identity;
    QStringList order; // server methods in the order they were called
    QMutex orderMutex;
    dovrek::test::TestHome home;

    DeploymentConfig config() const { return test::fakeClientConfig(*server, ip.get()); }

    // Answers the method and notes when it was called.
    void script(const QString &method, std::vector<WireValue> values)
    {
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
        auto w = std::make_unique<TForm1>(config());
        testing::whenModalShown([signIn](QWidget *modal) {
            auto *giris = qobject_cast<Tgirisform *>(modal);
            if (!giris)
                return;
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
        QVERIFY(home.setUp());
    }

    void init()
    {
        server = std::make_unique<FakeServer>();
        ip = std::make_unique<IpService>();
        identity = std::make_unique<ScopedIdentitySources>(test::testIdentity());
        order.clear();
        setBaglanDenePause([](int) {});
        writeIni(QStringLiteral("[kullanici]\nisim=BAYI1\nsifre=GIZLI1\nhatırla=1\n"));
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(account(3).toWire())});
        scriptFirstLoad();
    }

    void cleanup()
    {
        QVERIFY(JobGuard::waitForIdle(15000));
        QVERIFY(!home.exitRequested());
        setBaglanDenePause({});
        identity.reset();
        ip.reset();
        server.reset();
    }

    void visualStyle()
    {
        QVERIFY(applyVisualStyle("Sapphire Kamri"));
        const QString sheet = qApp->styleSheet();
        QVERIFY(sheet.contains(QStringLiteral("QTabBar::tab")));
        // A style that is not among the resources leaves the look as it was.
        QTest::ignoreMessage(QtWarningMsg, "Visual style \"Yok Boyle Bir Stil\" not found; the default look stays.");
        QVERIFY(!applyVisualStyle("Yok Boyle Bir Stil"));
        QCOMPARE(qApp->styleSheet(), sheet);
        qApp->setStyleSheet(QString());
    }

    void controlsAndTheirSettings()
    {
        TForm1 w(config());
        for (const char *name :
            {"Panel1", "kullanicilbl", "cariadilbl", "saticilbl", "GifResim1", "Button3", "RxGIFAnimator2",
                "SpeedButton1", "SpeedButton2", "gifstokara", "gifyeniler", "gifkampanyali", "gifduyuru", "gifekstre",
                "gifoncekiler", "gifdosyalar", "araedit", "musteritus", "sPageControl1", "sitem", "Panel5", "kayanyazi",
                "RealTimeMarquee1", "Image3"})
            QVERIFY2(w.findChild<QWidget *>(QString::fromLatin1(name)), name);
        QCOMPARE(w.SpeedButton1->toolTip(), QStringLiteral("Temizle"));
        QCOMPARE(w.SpeedButton2->toolTip(), QStringLiteral("Ara"));
        for (TBusyIndicator *g : {w.gifstokara, w.gifyeniler, w.gifkampanyali, w.gifduyuru, w.gifekstre, w.gifoncekiler,
                 w.gifdosyalar}) {
            QVERIFY(g->isHidden());
            QCOMPARE(g->size(), QSize(28, 27));
        }
        QVERIFY(w.musteritus->isHidden());
        QCOMPARE(w.musteritus->text(), QStringLiteral("Başka Cari Seç"));
        QCOMPARE(w.araedit->width(), 340);
        QCOMPARE(w.araedit->font().pixelSize(), 20);
        QCOMPARE(w.Panel1->height(), 100);
        QCOMPARE(w.RxGIFAnimator2->height(), 0);
        QCOMPARE(w.Panel5->height(), 40);
        QVERIFY(w.RealTimeMarquee1->isHidden());
        QVERIFY(w.Image3->isHidden());
        QVERIFY(!w.kayanyazi->isActive());
        QCOMPARE(w.kayanyazi->itemCount(), 0);
        QCOMPARE(w.Button3->menu(), w.Genelmenu);
        QVERIFY(w.Button3->text().isEmpty());
        QVERIFY(qobject_cast<CountedTabBar *>(w.sPageControl1->tabBar()));

        // Typed text becomes upper case.
        QTest::keyClicks(w.araedit, QStringLiteral("fren"));
        QCOMPARE(w.araedit->text(), QStringLiteral("FREN"));
    }

    void pagesInOrder()
    {
        TForm1 w(config());
        const QStringList names = {"sstoklistesi", "ssepet", "sonceki", "sccariekstre", "syeniler", "skampanyali",
            "sTabSheetduyuru", "sTabbakiyeler", "ss", "tabdosyalar"};
        const QStringList captions = {"Stok Listesi", "Sepet", "Önceki Siparişler", "Cari Ekstre", "Yeni Stoklar",
            "Kampanyalı Stoklar", "Duyurular", "Bakiyeler", "Sanal Pos", "Dosyalar"};
        QCOMPARE(w.sPageControl1->count(), 10);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(w.sPageControl1->widget(i)->objectName(), names[i]);
            QCOMPARE(w.sPageControl1->tabText(i), captions[i]);
            QVERIFY2(!w.sPageControl1->tabIcon(i).isNull(), qPrintable(names[i]));
        }
        QCOMPARE(w.sPageControl1->currentWidget(), w.sstoklistesi);
        QCOMPARE(w.sitem->parentWidget(), w.ss);
        w.resize(1350, 652);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.sPageControl1->tabBar()->tabRect(0).size(), QSize(120, 45));
    }

    void menus()
    {
        TForm1 w(config());
        QStringList general;
        for (QAction *a : w.Genelmenu->actions())
            general << a->objectName() + QLatin1Char(':') + a->text() + (a->isSeparator() ? QStringLiteral("|") : QString());
        QCOMPARE(general, QStringList({"M1:Mail Gönder", "N8:-|", "N4:Şifre Değiştirme İsteği", "N3:-|",
                              "httpwwwvantorelcom1:", "N2:-|", "G1:Çıkış", "N10:-|", "R1:Raporlar"}));
        QVERIFY(!w.R1->isVisible());

        const auto items = [](QMenu *m) {
            QStringList out;
            for (QAction *a : m->actions())
                out << a->objectName() + QLatin1Char(':') + a->text();
            return out;
        };
        QCOMPARE(items(w.popstok),
            QStringList({"S2:Sepete Ekle", ":-", "B1:Sipariş Bakiyeleriniz", ":-", "S3:Siparişleri Göster"}));
        QCOMPARE(items(w.PopupMenu1), QStringList({"Deitir1:Satır Değiştir", ":-", "SatrSil1:Satır Sil", ":-", "HepsiniSil1:Hepsini Sil"}));
        QCOMPARE(items(w.poponceki),
            QStringList({"S1:Siparişi İncele", "T1:Tüm Siparişler", "SipariBakiyeleriniz1:Sipariş Bakiyeleriniz"}));
        QCOMPARE(items(w.popekstre), QStringList({"H1:Hareket İncele"}));
    }

    void startUpSignsInAndLoadsInOrder()
    {
        MessageRecorder messages;
        auto w = signedIn();
        QVERIFY(w);
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("Dovrek Otomotiv B2B Programı"));
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Dovrek Otomotiv B2B"));
        QCOMPARE(messageFont().pointSize(), 15);
        QCOMPARE(w->httpwwwvantorelcom1->text(), QStringLiteral("www.web.dovrek.test"));
        QCOMPARE(w->bagc.port(), server->port());
        QCOMPARE(w->bagc.param(QStringLiteral("DatasnapContext")), QStringLiteral("datasnap/"));

        // The eight steps in their order (the header step asks nothing).
        QCOMPARE(order, QStringList({"KayanYaziGetir", "BannerResimVer", "BannerResimVer2", "BannerResimVer3",
                            "AcilisReklamAdet", "BalonGetir", "DepartmanlariVer"}));

        QCOMPARE(w->kullanicilbl->text(), QStringLiteral("BAYI1"));
        QCOMPARE(w->cariadilbl->text(), QStringLiteral("Demo Oto Yedek Parça"));
        QCOMPARE(w->saticilbl->text(),
            QStringLiteral("Ayşe Yılmaz Telefonu: 0532 000 00 00 email: ayse@dovrek.test"));

        QCOMPARE(w->kayanyazi->itemCount(), 1);
        QVERIFY(w->kayanyazi->isActive());
        QVERIFY(w->GifResim1->holdsGif());
        QCOMPARE(w->GifResim1->gifMovie()->state(), QMovie::Running);
        QCOMPARE(w->RxGIFAnimator2->height(), 30);
        QVERIFY(w->RxGIFAnimator2->holdsGif());
        QVERIFY(w->RealTimeMarquee1->isVisible());
        QVERIFY(w->RealTimeMarquee1->isActive());
        QCOMPARE(w->RealTimeMarquee1->height(), 24);
        QCOMPARE(w->Panel5->height(), 64);
        QCOMPARE(w->RealTimeMarquee1->itemRect(0).size(), QSize(600, 24));

        QCOMPARE(w->_acilisadet, 3);
        QCOMPARE(w->tabCaption(w->sTabSheetduyuru), QStringLiteral("3=Duyurular"));
        QCOMPARE(w->tabCaption(w->ssepet), QStringLiteral("4=Sepet"));
        QCOMPARE(w->tabCaption(w->syeniler), QStringLiteral("0=Yeni Stoklar"));
        QCOMPARE(w->tabCaption(w->skampanyali), QStringLiteral("2=Kampanyalı"));
        QCOMPARE(w->tabCaption(w->sTabbakiyeler), QStringLiteral("1=Bakiyeler"));

        QCOMPARE(w->sPageControl1->currentWidget(), w->sstoklistesi);
        QCOMPARE(w->focusWidget(), w->araedit);

        // The sign-in went out with the workstation identifier; the record keeps the addresses.
        QCOMPARE(server->calls(QStringLiteral("BuyukGetir")).first().params.at(0).toString(), QStringLiteral("WD7788"));
        QCOMPARE(w->sbilgi.Disip(), QStringLiteral("85.105.1.2"));
        QCOMPARE(w->sbilgi.BilgiSayarAdi(), QStringLiteral("BAYI-PC"));
    }

    void lastBadgeRowWinsAndFractionsStay()
    {
        script(QStringLiteral("BalonGetir"), {WireValue::table(badges({{4, 0, 2, 9, 1}, {5, 6, 7, 8, 2.5}}))});
        auto w = signedIn();
        QVERIFY(w);
        QCOMPARE(w->tabCaption(w->ssepet), QStringLiteral("5=Sepet"));
        QCOMPARE(w->tabCaption(w->syeniler), QStringLiteral("6=Yeni Stoklar"));
        QCOMPARE(w->tabCaption(w->skampanyali), QStringLiteral("7=Kampanyalı"));
        QCOMPARE(w->tabCaption(w->sTabbakiyeler), QStringLiteral("2,5=Bakiyeler"));
        QCOMPARE(w->tabCaption(w->sTabSheetduyuru), QStringLiteral("3=Duyurular"));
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
        QTest::newRow("nothing announced") << QByteArray() << qint64(0) << QByteArray() << qint64(0) << 0 << 40;
        QTest::newRow("short transfers") << strip.left(20) << qint64(strip.size()) << picture.left(30)
                                         << qint64(picture.size()) << 0 << 40;
        QTest::newRow("ten bytes at the bottom") << strip << qint64(-1) << QByteArray("BM12345678") << qint64(-1) << 30
                                                 << 40;
        QTest::newRow("wrong formats") << bmp(QSize(10, 10)) << qint64(-1) << gif(QSize(10, 10)) << qint64(-1) << 0 << 40;
    }
    void bannerAnswers()
    {
        QFETCH(QByteArray, top);
        QFETCH(qint64, topAnnounced);
        QFETCH(QByteArray, bottom);
        QFETCH(qint64, bottomAnnounced);
        script(QStringLiteral("BannerResimVer"), streamAnswer(QByteArray(), 0));
        script(QStringLiteral("BannerResimVer2"), streamAnswer(top, topAnnounced));
        script(QStringLiteral("BannerResimVer3"), streamAnswer(bottom, bottomAnnounced));
        auto w = signedIn();
        QVERIFY(w);
        QTEST(w->RxGIFAnimator2->height(), "stripHeight");
        QTEST(w->Panel5->height(), "panelHeight");
        QVERIFY(w->RealTimeMarquee1->isHidden());
        QVERIFY(!w->GifResim1->holdsGif()); // the design-time picture stays
        QVERIFY(w->GifResim1->pictureSize().isValid());
    }

    void blankScrollingTextLeavesAnEmptyRunningLine()
    {
        script(QStringLiteral("KayanYaziGetir"), {WireValue::string(QStringLiteral("   "))});
        auto w = signedIn();
        QVERIFY(w);
        QCOMPARE(w->kayanyazi->itemCount(), 0);
        QVERIFY(w->kayanyazi->isActive());
    }

    // A step that cannot connect shows the connection message once and the others still run;
    // a step whose server call fails is skipped silently.
    void failingStepsAreSkipped()
    {
        server->fail(QStringLiteral("BalonGetir"), QStringLiteral("tablo yok"));
        MessageRecorder messages;
        auto w = start();
        QSignalSpy done(w.get(), &TForm1::ilkYuklemeBitti);
        // Once the sign-in has its answer, the next eleven opens (all attempts of the first step) are refused.
        const std::vector<WireValue> reply{WireValue::object(account(3).toWire())};
        server->answerWith(QStringLiteral("BuyukGetir"), [this, reply](const WireRequest &) {
            server->failPings(11);
            return reply;
        });
        QVERIFY(w->FormCreate());
        QVERIFY(done.wait(15000));
        QCOMPARE(messages.texts(), QStringList{kBaglantiKurulamiyor});
        QCOMPARE(messages.last().type, MsgDlgType::Error);
        QCOMPARE(w->kayanyazi->itemCount(), 0);
        QCOMPARE(server->callCount(QStringLiteral("KayanYaziGetir")), 0);
        QCOMPARE(w->tabCaption(w->sTabSheetduyuru), QStringLiteral("3=Duyurular"));
        QCOMPARE(w->tabCaption(w->ssepet), QStringLiteral("Sepet"));
        QCOMPARE(server->callCount(QStringLiteral("DepartmanlariVer")), 1);
    }

    void adaptsToTheUserType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("musteritus");
        QTest::addColumn<bool>("raporlar");
        QTest::addColumn<bool>("campaignTab");
        QTest::addColumn<QStringList>("rules");
        const QStringList salesperson = {"Stock KALAN +", "Campaign KALAN +", "Basket KALAN +", "NewProducts KALAN +",
            "Stock ALINANSIPARIS +", "Stock VERILENSIPARIS +", "NewProducts ALINANSIPARIS +",
            "NewProducts VERILENSIPARIS +", "Campaign ALINANSIPARIS +", "Campaign VERILENSIPARIS +"};
        QTest::newRow("1 salesperson") << 1 << true << true << true << salesperson;
        QTest::newRow("2 salesperson with prices") << 2 << true << true << true << salesperson;
        QTest::newRow("3 customer") << 3 << false << false << true << QStringList{"Basket DURUM -"};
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
        auto w = signedIn();
        QVERIFY(w);
        QTEST(w->musteritus->isVisible(), "musteritus");
        QTEST(w->R1->isVisible(), "raporlar");
        QTEST(w->sPageControl1->isTabVisible(w->sPageControl1->indexOf(w->skampanyali)), "campaignTab");
        QStringList rules;
        const char *grids[] = {"Stock", "Campaign", "Basket", "NewProducts"};
        for (const ColumnRule &r : w->kolonKurallari()) {
            QCOMPARE(r.visible, r.customizable); // shown and offered, or hidden and not offered
            rules << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(grids[int(r.grid)]), r.field, r.visible ? "+" : "-");
        }
        QTEST(rules, "rules");
        if (type == 1 || type == 2)
            QCOMPARE(w->cariadilbl->text(), QStringLiteral("Seçilen Müşteri"));
    }

    void columnRulesApplyByField()
    {
        std::vector<GridColumn> stock(3);
        stock[0].field = QStringLiteral("KALAN");
        stock[0].visible = false;
        stock[0].customizable = false;
        stock[1].field = QStringLiteral("k");
        stock[2].field = QStringLiteral("STOKADI");
        applyColumnRules(userTypeAdaptation(1).columns, UserGrid::Stock, stock);
        QVERIFY(stock[0].visible && stock[0].customizable);
        applyColumnRules(userTypeAdaptation(4).columns, UserGrid::Stock, stock);
        QVERIFY(!stock[1].visible && !stock[1].customizable);
        QVERIFY(stock[2].visible && stock[2].customizable);
        // Rules of other grids leave this one alone.
        applyColumnRules(userTypeAdaptation(3).columns, UserGrid::Stock, stock);
        QVERIFY(stock[0].visible);
    }

    void cancelledSignInEnds()
    {
        ExitInterceptor exits;
        auto w = start(false);
        QVERIFY(!w->FormCreate());
        QCOMPARE(exits.lastCode(), std::optional<int>(0));
        QVERIFY(JobGuard::waitForIdle(5000));
        QVERIFY(order.isEmpty()); // no first load
        QVERIFY(!w->isVisible());
    }

    void noExternalAddressAfterSignInEnds()
    {
        ip->answerFirst({QStringLiteral("85.105.1.2"), QString()}); // the worker's second lookup comes back empty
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
        MessageRecorder messages;
        ExitInterceptor exits;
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
        w->G1->trigger();
        QCOMPARE(messages.count(), 2);
        QCOMPARE(exits.count(), 1);
        QCOMPARE(exits.lastCode(), std::optional<int>(0));
        QVERIFY(w->isVisible()); // never closed the ordinary way
    }

    void webSiteMenuItem()
    {
        auto w = signedIn();
        QVERIFY(w);
        testing::ShellRecorder shell;
        w->araedit->setText(QStringLiteral("FREN"));
        w->sPageControl1->setCurrentWidget(w->ssepet);
        w->musteritus->setFocus();
        w->httpwwwvantorelcom1->trigger();
        QCOMPARE(shell.openedUrls(), QList<QUrl>{QUrl(QStringLiteral("http://web.dovrek.test/"))});
        QCOMPARE(w->focusWidget(), w->araedit);
        QCOMPARE(w->araedit->selectedText(), QStringLiteral("FREN"));
    }

    void switchingCustomer()
    {
        server->answer(QStringLiteral("BuyukGetir"), {WireValue::object(account(1).toWire())});
        server->answer(QStringLiteral("CariAra"), {WireValue::table(customers(QStringLiteral("İlk Müşteri")))});
        auto w = signedIn();
        QVERIFY(w);
        QCOMPARE(w->cariadilbl->text(), QStringLiteral("İlk Müşteri"));
        w->setTabCaption(w->sstoklistesi, QStringLiteral("12=Stok Listesi"));
        w->sPageControl1->setCurrentWidget(w->sonceki);
        w->araedit->setText(QStringLiteral("FREN"));
        server->answer(QStringLiteral("CariAra"), {WireValue::table(customers(QStringLiteral("İkinci Müşteri")))});
        w->musteritus->click();
        QCOMPARE(w->sbilgi.CariAdi(), QStringLiteral("İkinci Müşteri"));
        QCOMPARE(w->cariadilbl->text(), QStringLiteral("İkinci Müşteri"));
        QCOMPARE(w->tabCaption(w->sstoklistesi), QStringLiteral("0=Stok Listesi"));
        QCOMPARE(w->sPageControl1->currentWidget(), w->sstoklistesi);
        QCOMPARE(w->araedit->selectedText(), QStringLiteral("FREN"));

        // Closed without a choice: the header is still rewritten and the stock tab reset.
        server->answer(QStringLiteral("CariAra"), {WireValue::table(customers(QStringLiteral("x"), 0))});
        w->sbilgi.setCariAdi(QStringLiteral("Elle Değişti"));
        w->setTabCaption(w->sstoklistesi, QStringLiteral("3=Stok Listesi"));
        w->musteritus->click();
        QCOMPARE(w->cariadilbl->text(), QStringLiteral("Elle Değişti"));
        QCOMPARE(w->tabCaption(w->sstoklistesi), QStringLiteral("0=Stok Listesi"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
