/*
 * Checks what a dealer sees of promotions from an appserver started with 2000 passed as an extra
 * argument: the counts in the new-product and campaign tab captions, and the advertisement
 * slideshow that opens after sign-in. Each test builds a TForm1, signs in and waits for its first
 * load, then shows tabs through showAndWait, which pairs a tab switch with the page's
 * loadFinished. captionCount reads the number before '=' from captions such as "3=Duyurular". The
 * slideshow is driven by a hook installed before the window is created and cleared in cleanup.
 */
#include "windowtest.h"
#include "clientsession.h"

#include "client/content/acilisreklam.h"
#include "client/content/announcementspage.h"
#include "client/stock/productlistpage.h"
#include "platform/async.h"
#include "platform/testing/messagerecorder.h"
#include "rpc/servercall.h"
#include "widgets/zoompicturebox.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace dovrek;
using dovrek::test::AppServerProcess;
using dovrek::test::child;

namespace {
// The count a caption carries before its "=", -1 without one.
int captionCount(const QString &caption)
{
    // With "12=x" this gives 12; a caption without '=' gives -1 even when it is all digits, and
    // "=x" gives -1 because the empty part fails toInt.
    bool ok = false;
    const int n = caption.section(QLatin1Char('='), 0, 0).toInt(&ok);
    return caption.contains(QLatin1Char('=')) && ok ? n : -1;
}

template<class Page>
bool showAndWait(TForm1 &w, Page *page, const char *sheet)
{
    QSignalSpy done(page, &Page::loadFinished);
    test::showTab(&w, sheet);
    // Checks for an emission during showTab before waiting, so a load that finishes at once is not
    // missed; short-circuiting keeps at(0) from being read on an empty spy, and the first argument
    // must be false.
    return (!done.isEmpty() || done.wait(30000)) && !done.at(0).at(0).toBool();
}
} // namespace

// The distributor's promotions as a dealer sees them from a real dovrek-appserver with its demo data.
class TestPromotionsE2e : public QObject {
    Q_OBJECT

    std::unique_ptr<AppServerProcess> server;
    QTemporaryDir home;

    bool signIn(TForm1 &w, const QString &user, const QString &password)
    {
        QSignalSpy loaded(&w, &TForm1::ilkYuklemeBitti);
        if (!test::signIn(w, user, password))
            return false;
        w.show();
        // Same pattern as showAndWait: the first load may already have finished while the window
        // was shown.
        return !loaded.isEmpty() || loaded.wait(30000);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        // Points the client's per-user data directory at the temporary dir for the whole run.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        // Enough parts that every list has rows (about one part in a hundred is new or on campaign).
        server = std::make_unique<AppServerProcess>(DOVREK_APPSERVER, QStringList{}, 2000);
        QVERIFY2(server->isListening(), server->errorOutput().constData());
    }
    void cleanup()
    {
        // Clears the hook so a later test sees the default slideshow behaviour.
        setSlideshowHook({});
        test::endOfWindowTest(30000);
    }
    void cleanupTestCase() { server.reset(); }

    // The badges the first load writes are the row counts the tabs then list.
    void badgesEqualTheListsRowCounts_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("campaigns");
        QTest::newRow("dealer") << "BAYI" << "BAYI123" << true;
        // The second user is expected to have a hidden campaign tab and a zero campaign count.
        QTest::newRow("dealer without campaigns") << "BAYI4" << "BAYI4123" << false;
    }
    void badgesEqualTheListsRowCounts()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, campaigns);
        // The workstation id is built from the user, e.g. "DEMO-BAYI4".
        ScopedIdentitySources id(test::workstation(QStringLiteral("DEMO-") + user));
        testing::MessageRecorder messages;
        TForm1 w(test::clientConfig(*server));
        QVERIFY(signIn(w, user, password));

        const int newBadge = captionCount(test::tabCaption(&w, "syeniler"));
        const int campaignBadge = captionCount(test::tabCaption(&w, "skampanyali"));
        QVERIFY(newBadge > 0);
        auto *fresh = child<NewProductsPage>(&w, "newProductsPage");
        QVERIFY(showAndWait(w, fresh, "syeniler"));
        // The badge read after sign-in must equal the loaded rows and stay the same after the
        // load.
        QCOMPARE(fresh->YENILER.recordCount(), newBadge);
        QCOMPARE(captionCount(test::tabCaption(&w, "syeniler")), newBadge);

        auto *tabs = child<QTabWidget>(&w, "sPageControl1");
        // Campaign tab visibility must follow the data row's campaigns column.
        QCOMPARE(tabs->isTabVisible(tabs->indexOf(child<QWidget>(&w, "skampanyali"))), campaigns);
        if (campaigns) {
            QVERIFY(campaignBadge > 0);
            auto *campaign = child<CampaignPage>(&w, "campaignPage");
            QVERIFY(showAndWait(w, campaign, "skampanyali"));
            QCOMPARE(campaign->kampstok.recordCount(), campaignBadge);
            QCOMPARE(captionCount(test::tabCaption(&w, "skampanyali")), campaignBadge);
        } else {
            QCOMPARE(campaignBadge, 0);
            // Claiming another user type in the argument changes nothing.
            int rows = -1;
            // Calls KampanyaliVer2 directly through SunucuCagir on the window's connection,
            // passing UserType::Customer with the session's CARINO; the result must still have no
            // rows.
            QVERIFY(SunucuCagir(w.bagc, Via::Clone, 0, [&](TServerMethods1Client &p) {
                rows = p.KampanyaliVer2(w.sbilgi.CARINO(), qint32(UserType::Customer))->rowCount;
            }));
            QCOMPARE(rows, 0);
        }
        // No message boxes may appear; on failure their texts are joined with '|' into the
        // message.
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join('|')));
        // Background jobs must finish before the window is destroyed at the end of scope.
        QVERIFY(JobGuard::waitForIdle(30000));
    }

    // After the sign-in the slideshow opens on the first advertisement; a click on its picture
    // carries out its action (the demo's first one opens the campaign list).
    void slideshowAfterSignInActsOnAClick()
    {
        ScopedIdentitySources id(test::workstation(QStringLiteral("DEMO-BAYI")));
        QString position, title;
        bool picture = false;
        int shown = 0;
        // Runs when the slideshow is shown: waits for the advertisement only if it is still
        // loading, records its position, title and picture, clicks the picture, and returns the
        // window's result.
        setSlideshowHook([&](Tacilisreklam &window) {
            ++shown;
            QSignalSpy loaded(&window, &Tacilisreklam::advertisementLoaded);
            if (window.loading())
                loaded.wait(30000);
            position = window.Label2->text();
            title = window.Label1->text();
            picture = !window.cxImage1->picture().isNull();
            window.cxImage1Click();
            return window.result();
        });
        TForm1 w(test::clientConfig(*server));
        // The spy is created before sign-in, so a campaign load started by the slideshow click is
        // counted even if it finishes before the check.
        QSignalSpy campaignLoaded(child<CampaignPage>(&w, "campaignPage"), &CampaignPage::loadFinished);
        QVERIFY(signIn(w, QStringLiteral("BAYI"), QStringLiteral("BAYI123")));
        // The hook ran exactly once, on the first of three advertisements, and its click made
        // skampanyali the current tab.
        QCOMPARE(shown, 1);
        QCOMPARE(position, QStringLiteral("1 / 3"));
        QCOMPARE(title, QStringLiteral("YAZ KAMPANYASI BAŞLADI"));
        QVERIFY(picture);
        QCOMPARE(test::tabCaption(&w, "sTabSheetduyuru"), QStringLiteral("3=Duyurular"));
        QCOMPARE(child<QTabWidget>(&w, "sPageControl1")->currentWidget()->objectName(), QStringLiteral("skampanyali"));
        QVERIFY(campaignLoaded.count() == 1 || campaignLoaded.wait(30000));

        // The announcements tab shows the demo's three pictures.
        auto *announcements = child<AnnouncementsPage>(&w, "announcementsPage");
        QVERIFY(showAndWait(w, announcements, "sTabSheetduyuru"));
        QCOMPARE(announcements->duyurular.recordCount(), 3);
        // Each of the three announcement rows must yield a picture.
        for (int row = 0; row < 3; ++row)
            QVERIFY(!announcements->picture(row).isNull());
        QVERIFY(JobGuard::waitForIdle(30000));
    }
};

QTEST_MAIN(TestPromotionsE2e)
#include "tst_promotions_e2e.moc"
