#include "fakeserver.h"
#include "picturefixture.h"
#include "windowtest.h"

#include "client/content/acilisreklam.h"
#include "client/shell/tform1.h"
#include "platform/async.h"
#include "platform/testing/messagerecorder.h"
#include "rpc/baglandene.h"
#include "widgets/gifresim.h"
#include "widgets/zoompicturebox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace dovrek;
using dovrek::test::child;
using dovrek::test::FakeServer;
using dovrek::test::pictureBytes;
using dovrek::testing::MessageRecorder;

namespace {

const QString kCount = QStringLiteral("AcilisReklamAdet");
const QString kOne = QStringLiteral("AcilisREklamVer");

// What the scripted server holds: the advertisements in order; each answer reads the list as it
// is at that moment.
struct Ads {
    QMutex mutex;
    QList<TAcilisEkran> list;

    void set(QList<TAcilisEkran> ads)
    {
        QMutexLocker lock(&mutex);
        list = std::move(ads);
    }
    void script(FakeServer &server)
    {
        server.answerWith(kCount, [this](const WireRequest &) {
            QMutexLocker lock(&mutex);
            return std::vector<WireValue>{WireValue::int32(qint32(list.size()))};
        });
        server.answerWith(kOne, [this](const WireRequest &r) {
            QMutexLocker lock(&mutex);
            const int at = r.params.at(0).toInt32();
            if (at < 0 || at >= list.size())
                return std::vector<WireValue>{WireValue::object(nullptr)};
            return std::vector<WireValue>{WireValue::object(list[at].toWire())};
        });
    }
};

// Advertisement i (from 1): its own title and colour, the picture in the format given.
TAcilisEkran ad(int i, const QString &action = {}, const char *format = "JPEG")
{
    TAcilisEkran e;
    e.setSiraNo(i);
    e.setBaslik(QStringLiteral("REKLAM %1").arg(i));
    e.setArama(action);
    e.setResim(QString::fromLatin1(pictureBytes(QSize(640, 420), format, QColor::fromHsv(i * 60 % 360, 200, 200)).toHex()));
    return e;
}

QList<TAcilisEkran> ads(int n)
{
    QList<TAcilisEkran> out;
    for (int i = 1; i <= n; ++i)
        out << ad(i);
    return out;
}

} // namespace

class TestSlideshow : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    Ads scripted;
    std::unique_ptr<Connection> bagc;
    std::unique_ptr<Tacilisreklam> d;

    // The slideshow opened on the first advertisement, shown, its first picture in.
    bool open()
    {
        d = std::make_unique<Tacilisreklam>();
        QSignalSpy loaded(d.get(), &Tacilisreklam::advertisementLoaded);
        d->Ac(test::signInRecord(), *bagc);
        d->show();
        // The picture may be in before the window is exposed.
        return QTest::qWaitForWindowExposed(d.get()) && (!loaded.isEmpty() || loaded.wait(10000));
    }

    // Sends the key and waits for the advertisement it asks for, if it asks for one.
    bool press(Qt::Key key)
    {
        QSignalSpy loaded(d.get(), &Tacilisreklam::advertisementLoaded);
        QTest::keyClick(d.get(), key);
        return !d->loading() || loaded.wait(10000);
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void init()
    {
        setBaglanDenePause([](int) {});
        server = std::make_unique<FakeServer>();
        scripted.set(ads(3));
        scripted.script(*server);
        bagc = std::make_unique<Connection>();
        server->configure(*bagc);
    }

    void cleanup()
    {
        d.reset();
        bagc.reset();
        server.reset();
        test::endOfWindowTest();
    }

    void opensOnTheFirstWithItsPosition()
    {
        QVERIFY(open());
        QCOMPARE(d->Label1->text(), QStringLiteral("REKLAM 1"));
        QCOMPARE(d->Label2->text(), QStringLiteral("1 / 3"));
        QVERIFY(!d->cxImage1->picture().isNull());
        // Fitted to the room the window gives it, not to the room before it was laid out.
        const QSize room = d->cxImage1->viewSize();
        QVERIFY(room.width() >= 590);
        QCOMPARE(d->cxImage1->findChild<QLabel *>()->pixmap().size(), QSize(640, 420).scaled(room, Qt::KeepAspectRatio));
        QCOMPARE(server->calls(kOne).at(0).params.at(0).toInt32(), 0); // positions travel from 0
        QCOMPARE(d->Button1xxx->text(), QStringLiteral("Kapat"));
        QVERIFY(d->Button1->isEnabled() && d->Button2->isEnabled());
        QVERIFY(d->gifstokara->isHidden());
        QVERIFY(d->cxImage1->zoomBar());
    }

    // Left at the first and Right at the last do nothing; the arrows move in between.
    void arrowsMoveWithinTheList()
    {
        QVERIFY(open());
        QVERIFY(press(Qt::Key_Left));
        QCOMPARE(d->sirasi, 1);
        QCOMPARE(server->callCount(kOne), 1);
        QVERIFY(press(Qt::Key_Right));
        QCOMPARE(d->Label2->text(), QStringLiteral("2 / 3"));
        QCOMPARE(d->Label1->text(), QStringLiteral("REKLAM 2"));
        QVERIFY(press(Qt::Key_Right));
        QCOMPARE(d->Label2->text(), QStringLiteral("3 / 3"));
        QVERIFY(press(Qt::Key_Right));
        QCOMPARE(d->sirasi, 3);
        QCOMPARE(server->callCount(kOne), 3);
        QVERIFY(press(Qt::Key_Left));
        QCOMPARE(d->Label1->text(), QStringLiteral("REKLAM 2"));
        QVERIFY(d->isVisible()); // arrows never close it
        d->Button2->click();     // the buttons do the same
        QTRY_COMPARE(d->Label1->text(), QStringLiteral("REKLAM 3"));
    }

    void oneAdvertisementGoesNowhere()
    {
        scripted.set(ads(1));
        QVERIFY(open());
        QVERIFY(press(Qt::Key_Right));
        QVERIFY(press(Qt::Key_Left));
        QCOMPARE(d->Label2->text(), QStringLiteral("1 / 1"));
        QCOMPARE(server->callCount(kOne), 1);
    }

    void whileLoadingTheArrowsWait()
    {
        QVERIFY(open());
        server->delay(kOne, 300);
        QSignalSpy loaded(d.get(), &Tacilisreklam::advertisementLoaded);
        QTest::keyClick(d.get(), Qt::Key_Right);
        QVERIFY(d->loading());
        QVERIFY(!d->Button2->isEnabled());
        QTest::keyClick(d.get(), Qt::Key_Right); // ignored, like the disabled buttons
        QVERIFY(loaded.wait(10000));
        QCOMPARE(d->sirasi, 2);
        QCOMPARE(server->callCount(kOne), 2);
    }

    void keysThatClose_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("Shift alone") << int(Qt::Key_Shift) << true;
        QTest::newRow("Control alone") << int(Qt::Key_Control) << true;
        QTest::newRow("Alt alone") << int(Qt::Key_Alt) << true;
        QTest::newRow("AltGr alone") << int(Qt::Key_AltGr) << true;
        QTest::newRow("Meta alone") << int(Qt::Key_Meta) << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
        QTest::newRow("Enter") << int(Qt::Key_Return) << false;
        QTest::newRow("a letter") << int(Qt::Key_A) << false;
        QTest::newRow("Space") << int(Qt::Key_Space) << false;
        QTest::newRow("Up") << int(Qt::Key_Up) << false;
    }
    void keysThatClose()
    {
        QFETCH(int, key);
        QFETCH(bool, staysOpen);
        QVERIFY(open());
        // Sent as the platform sends it: QTest's key simulation has no mapping for every modifier.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(d.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(d.get(), &release);
        QCOMPARE(d->isVisible(), staysOpen);
        if (!staysOpen)
            QCOMPARE(d->result(), int(QDialog::Rejected));
    }

    void clickOnThePicture_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::newRow("with an action") << "#KAMPANYA#" << int(QDialog::Accepted);
        QTest::newRow("blank action") << "  " << int(QDialog::Rejected);
    }
    void clickOnThePicture()
    {
        QFETCH(QString, action);
        scripted.set({ad(1, action)});
        QVERIFY(open());
        d->cxImage1Click();
        QVERIFY(!d->isVisible());
        QTEST(d->result(), "result");
        QCOMPARE(d->arama, action);
    }

    void pngShowsAsWellAsJpeg()
    {
        scripted.set({ad(1, {}, "PNG"), ad(2, {}, "JPEG")});
        QVERIFY(open());
        QCOMPARE(d->cxImage1->picture().size(), QSize(640, 420));
        const qint64 png = d->cxImage1->pictureKey();
        QVERIFY(press(Qt::Key_Right));
        QVERIFY(d->cxImage1->pictureKey() != png);
        QCOMPARE(d->cxImage1->picture().size(), QSize(640, 420));
    }

    // A picture that cannot be read leaves the previous picture and title; its action still counts.
    void unreadablePictureKeepsThePreviousOne()
    {
        TAcilisEkran broken = ad(2, QStringLiteral("FREN"));
        broken.setResim(QStringLiteral("FFD8FFE0"));
        scripted.set({ad(1), broken});
        QVERIFY(open());
        const qint64 first = d->cxImage1->pictureKey();
        QVERIFY(press(Qt::Key_Right));
        QCOMPARE(d->cxImage1->pictureKey(), first);
        QCOMPARE(d->Label1->text(), QStringLiteral("REKLAM 1"));
        QCOMPARE(d->arama, QStringLiteral("FREN"));
        QCOMPARE(d->Label2->text(), QStringLiteral("2 / 2"));
    }

    // Advertisements taken off while the slideshow is open: it stays within the list.
    void shrinkingListKeepsThePositionInRange()
    {
        QVERIFY(open());
        QVERIFY(press(Qt::Key_Right));
        QCOMPARE(d->Label2->text(), QStringLiteral("2 / 3"));
        scripted.set(ads(2));
        // The third is asked for and is gone: the last one left is shown instead.
        QTest::keyClick(d.get(), Qt::Key_Right);
        QTRY_VERIFY(!d->loading() && d->sirasi == 2);
        QCOMPARE(d->Label2->text(), QStringLiteral("2 / 2"));
        QCOMPARE(d->Label1->text(), QStringLiteral("REKLAM 2"));
        QVERIFY(press(Qt::Key_Right));
        QCOMPARE(d->sirasi, 2);

        // All gone: nothing to move to, and no position to show.
        scripted.set({});
        QVERIFY(press(Qt::Key_Left));
        QCOMPARE(d->Label2->text(), QStringLiteral("0 / 0"));
        QVERIFY(press(Qt::Key_Right));
        QVERIFY(press(Qt::Key_Left));
        QCOMPARE(d->sirasi, 1);
        QVERIFY(d->isVisible());
    }

    // The window goes while its picture still loads: the job keeps the connection it uses and
    // its late answer touches nothing.
    void closingDuringASlowLoad()
    {
        QVERIFY(open());
        server->delay(kOne, 400);
        QTest::keyClick(d.get(), Qt::Key_Right);
        QVERIFY(d->loading());
        QTest::keyClick(d.get(), Qt::Key_Escape);
        QVERIFY(!d->isVisible());
        d.reset();
        QVERIFY(JobGuard::waitForIdle(10000));
        QCOMPARE(server->callCount(kOne), 2); // the late answer did arrive
    }

    void noConnectionIsTold()
    {
        QVERIFY(open());
        MessageRecorder messages;
        server->stop();
        QVERIFY(press(Qt::Key_Right));
        QCOMPARE(messages.texts(), QStringList{kBaglantiKurulamiyor});
        QCOMPARE(d->Label1->text(), QStringLiteral("REKLAM 1"));
        QVERIFY(d->Button1->isEnabled());
    }

    // After the first load: once, only when the server announced advertisements, and an
    // accepted slideshow carries out the action of the advertisement it ended on.
    void shownOnceAfterTheFirstLoad()
    {
        TForm1 w(DeploymentConfig{});
        test::signedInOffline(w, *server);
        int shown = 0;
        const SlideshowHook before = setSlideshowHook([&shown](Tacilisreklam &window) {
            ++shown;
            window.arama = QStringLiteral("#YENİ#");
            return int(QDialog::Accepted);
        });
        server->answer(QStringLiteral("YenilerVer2"), {WireValue::table(std::make_shared<TableData>(), WireType::Packet)});
        w._acilisadet = 0;
        w.AcilisReklamAc();
        QCOMPARE(shown, 0);
        w._acilisadet = 2;
        w.AcilisReklamAc();
        QCOMPARE(shown, 1);
        QCOMPARE(child<QTabWidget>(&w, "sPageControl1")->currentWidget()->objectName(), QStringLiteral("syeniler"));
        w.AcilisReklamAc();
        QCOMPARE(shown, 1);
        setSlideshowHook(before);
        QVERIFY(JobGuard::waitForIdle(10000));
    }
};

QTEST_MAIN(TestSlideshow)
#include "tst_slideshow.moc"
