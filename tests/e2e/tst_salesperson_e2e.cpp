/*
 * Drives the main client window as the demo salesperson against a real application server process,
 * which is started once for the whole test case. Each test checks the outcome in the server's own
 * database file, in the PDF reports the client writes, in recorded messages and in the URLs handed
 * to the shell. Each test signs in through TForm1 and registers answers for the dialogs it will
 * raise before the action that shows them. The temporary home is set before the server and any
 * window start. After every test, cleanup checks that nothing asked the application to exit.
 */
#include "windowtest.h"
#include "testhome.h"
#include "appserverprocess.h"
#include "clientsession.h"
#include "customerchoice.h"
#include "pdftext.h"

#include "appserver/storage/db.h"
#include "client/account/raporform.h"
#include "client/account/seccari.h"
#include "client/account/tarihsec.h"
#include "client/basket/basketpage.h"
#include "client/product/stokayarinti.h"
#include "client/shell/tform1.h"
#include "client/stock/stockpage.h"
#include "platform/async.h"
#include "platform/folders.h"
#include "platform/identity.h"
#include "platform/testing/messagerecorder.h"
#include "platform/testing/shellrecorder.h"
#include "widgets/grid/gridview.h"
#include "widgets/testing/modalanswerer.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace dovrek;
using dovrek::test::basketOf;
using dovrek::test::child;
using dovrek::test::stockOf;
using dovrek::test::AppServerProcess;
using dovrek::testing::MessageRecorder;
using dovrek::testing::ShellRecorder;

// The demo salesperson's day against a real dovrek-appserver with its demo data.
class TestSalespersonE2e : public QObject {
    Q_OBJECT

    std::unique_ptr<AppServerProcess> server;
    // Temporary home directory; initTestCase points HOME here before the server process is
    // started, so that process inherits it.
    dovrek::test::TestHome home;

    // Reads the account name straight from the server's database file, not through the client, so
    // the comparison does not depend on the client's own lookup; returns an empty string when no
    // row has that carino.
    QString accountName(int carino) const
    {
        server::Db db(server->databasePath());
        auto q = db.query("SELECT adi FROM cariler WHERE carino = ?");
        q.args(carino);
        return q.next() ? q.toString(0) : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.setUp());
        // Set before the server starts and before any window is built, so both the child process
        // and the client see the temporary home.
        qputenv("HOME", QFile::encodeName(home.path()));
        server = std::make_unique<AppServerProcess>(DOVREK_APPSERVER);
        QVERIFY2(server->isListening(), server->errorOutput().constData());
    }
    void cleanup()
    {
        // Fails the test if exitRequested() reports that anything asked the application to quit
        // while it ran.
        QVERIFY(!home.exitRequested());
        test::endOfWindowTest(30000);
    }
    void cleanupTestCase() { server.reset(); }

    // Sign in, choose the third customer, search and add a part: the basket on the server is
    // that customer's; then a report PDF about it names it.
    void thirdCustomerGetsThePartAndItsReport()
    {
        QVERIFY2(test::pdfTextAvailable(), "pdftotext (poppler-utils) is missing: scripts/install-deps.sh");
        ScopedIdentitySources id(test::workstation(QStringLiteral("DEMO-SATICI")));
        MessageRecorder messages;
        TForm1 w(test::clientConfig(*server));
        auto chosen = std::make_shared<QString>();
        // Arranges for the customer choice made during sign-in to pick index 2, the third entry,
        // and to store that entry's name in chosen for the checks below.
        test::chooseCustomer(2, chosen);
        QVERIFY(test::signInAndLoad(w, QStringLiteral("SATICI"), QStringLiteral("SATICI123")));
        const int carino = w.sbilgi.CARINO();
        QVERIFY(carino > 0);
        // The customer the session ended on must be the one chosen, matched by name through the
        // database row of its carino.
        QCOMPARE(accountName(carino), *chosen);

        auto *araedit = child<QLineEdit>(&w, "araedit");
        araedit->setText(QStringLiteral("FİLTRE"));
        QTest::keyClick(araedit, Qt::Key_Return);
        // The search runs as a background job; waitForIdle gives it up to 30 s before the stock
        // dataset is read.
        QVERIFY(JobGuard::waitForIdle(30000));
        Dataset &stok = stockOf(w)->stok;
        QVERIFY(stok.recordCount() > 0);
        stok.first();
        const int part = stok.fieldByName(QStringLiteral("STOK_STOKNO")).asInteger();
        QVERIFY(part > 0);
        // Registered before AyrintiGoster shows the Tstokayarinti dialog; pressing ParcaliTus1
        // there is what puts the part in the basket.
        testing::whenModalShown([](QWidget *modal) {
            if (auto *d = qobject_cast<Tstokayarinti *>(modal))
                d->ParcaliTus1->click();
        });
        // Moves the dataset's cursor back onto the chosen part, since AyrintiGoster is given the
        // dataset along with the part number.
        stok.locate(QStringLiteral("STOK_STOKNO"), part);
        basketOf(w)->AyrintiGoster(part, stok);
        {
            server::Db db(server->databasePath());
            // Takes the newest basket row for this part, highest sepetno first, which must belong
            // to the signed-in customer.
            auto q = db.query("SELECT carino FROM sepet WHERE stokno = ? ORDER BY sepetno DESC LIMIT 1");
            q.args(part);
            QVERIFY(q.next());
            QCOMPARE(q.toInt(0), carino);
        }

        // "Cari Özeti Göster" for the chosen customer, from the selection's popup.
        ShellRecorder shell;
        // The selection window is given the main window's connection and session info before it is
        // shown.
        Tseccari s(&w);
        s.bag = &w.bagc;
        s.bilgim = &w.sbilgi;
        s.show();
        s.sBitBtn2->click();
        // Focuses the third row in the order the grid shows it, so C1 reports on that customer.
        s.cxGrid1->setFocusedRecord(s.cxGrid1->recordsInViewOrder().at(2));
        // A Ttarihsec raised by the C1 action is answered with its Button1.
        testing::whenModalShown([](QWidget *modal) {
            if (auto *d = qobject_cast<Ttarihsec *>(modal))
                d->Button1->click();
        });
        s.C1->trigger();
        // The report is expected under reportFileName(6, carino) in the GetBelgelerim folder; if
        // it is missing, the failure text lists the recorded messages to show why.
        const QString file = QDir(GetBelgelerim()).filePath(reportFileName(6, carino));
        QVERIFY2(QFile::exists(file), qPrintable(messages.texts().join(QLatin1Char('|'))));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = test::pdfText(f.readAll());
        QVERIFY2(text.contains(*chosen), qPrintable(*chosen + " not in:\n" + text));
        // The shell must have been asked to open exactly this one file.
        QCOMPARE(shell.openedUrls(), QList<QUrl>{QUrl::fromLocalFile(file)});
        s.close();
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('|'))));
    }

    // The reports window over the demo data: today's orders of the salesperson's customers.
    void reportsWindowShowsTodaysOrders()
    {
        ScopedIdentitySources id(test::workstation(QStringLiteral("DEMO-SATICI")));
        MessageRecorder messages;
        TForm1 w(test::clientConfig(*server));
        // Picks the first customer at sign-in; its name is not needed here.
        test::chooseCustomer(0);
        QVERIFY(test::signInAndLoad(w, QStringLiteral("SATICI"), QStringLiteral("SATICI123")));
        Traporform r(w.bagc, w.sbilgi, &w);
        r.show();
        // Moves the start date 90 days back so the range is wide enough to contain orders.
        r.tarih1->setDate(QDate::currentDate().addDays(-90));
        r.Button1->click();
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('|'))));
        QVERIFY(r.siparis.recordCount() > 0);
        // The same Button1, pressed with the stock tab current, fills r.stok instead of r.siparis.
        r.PageControl1->setCurrentWidget(r.tabstok);
        r.Button1->click();
        QVERIFY(r.stok.recordCount() > 0);
        r.close();
    }
};

// QTEST_MAIN builds a full application object, which these widget tests need.
QTEST_MAIN(TestSalespersonE2e)
#include "tst_salesperson_e2e.moc"
