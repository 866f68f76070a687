/*
 * Signs in as the demo dealer in the main client window against a real server. It checks that the
 * statement, the dealer's status text and the salesperson's customer list agree on one balance. It
 * also checks that a card payment on the payment page shows up as a new statement row whose
 * document writes a PDF receipt. Money is compared in kuruş (integer hundredths) after rounding,
 * so formatted text and doubles meet on one scale. The payment page is used through the embedded
 * browser when the build and platform offer one; otherwise its form is posted with the client's
 * session token.
 */
#include "clientsession.h"
#include "pdftext.h"
#include "testhome.h"
#include "webenginemain.h"
#include "windowtest.h"

#include "client/account/ayrintitahsilat.h"
#include "client/account/sanalpospage.h"
#include "client/account/statementpage.h"
#include "platform/folders.h"
#include "platform/identity.h"
#include "platform/testing/messagerecorder.h"
#include "platform/testing/shellrecorder.h"
#include "platform/web.h"
#include "rpc/proxy.h"
#include "widgets/grid/gridview.h"

#include <httplib.h>

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#ifdef DOVREK_HAVE_WEBENGINE
#include <QWebEnginePage>
#include <QWebEngineView>
#endif

using namespace dovrek;
using dovrek::test::AppServerProcess;
using dovrek::test::child;
using dovrek::testing::MessageRecorder;
using dovrek::testing::ShellRecorder;

namespace {

constexpr const char *kDemoAccountName = "ÖZ OTO YEDEK PARÇA LTD. ŞTİ.";

// Converts Turkish-formatted text to kuruş: dots are thousands separators and are dropped, and the
// comma becomes the decimal point, so "12.500,00" becomes 12500.00 and then 1250000.
qint64 kurusOfText(QString text) // "-1.234,56"
{
    text.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    return qint64(std::llround(text.toDouble() * 100));
}

// Looks the field up by name on every call and reads that column of the given row.
QVariant cellOf(Dataset &ds, int row, const char *field) { return ds.valueAt(row, ds.fieldByName(QString::fromLatin1(field)).index()); }

} // namespace

// The statement, its documents and the card payment of the demo dealer against a real server.
class TestStatementE2e : public QObject {
    Q_OBJECT

    std::unique_ptr<AppServerProcess> server;
    test::TestHome home;

    bool signIn(TForm1 &w)
    {
        // The spy is attached before signing in so an ilkYuklemeBitti emitted during sign-in is
        // not missed; the wait allows 30 s for the first load.
        QSignalSpy loaded(&w, &TForm1::ilkYuklemeBitti);
        if (!test::signIn(w, QStringLiteral("BAYI"), QStringLiteral("BAYI123")))
            return false;
        w.show();
        return loaded.wait(30000);
    }

    // Shows the statement tab (again) and waits for its load.
    StatementPage *showStatement(TForm1 &w)
    {
        // EKSTRE is closed while another tab is current, so the wait below only passes once the
        // page has loaded rows again after coming back.
        child<QTabWidget>(&w, "sPageControl1")->setCurrentWidget(child<QWidget>(&w, "sstoklistesi"));
        auto *page = child<StatementPage>(&w, "statementPage");
        page->EKSTRE.close();
        child<QTabWidget>(&w, "sPageControl1")->setCurrentWidget(child<QWidget>(&w, "sccariekstre"));
        // Returns null if the grid is not attached with rows within 30 s; callers QVERIFY the
        // pointer.
        if (!QTest::qWaitFor([&] { return page->grid()->isAttached() && page->EKSTRE.recordCount() > 0; }, 30000))
            return nullptr;
        return page;
    }

    qint64 lastBalance(StatementPage *page)
    {
        Dataset &e = page->EKSTRE;
        // The last row's BAKIYE in kuruş, rounded so that a double such as 1234.56 becomes exactly
        // 123456.
        return qint64(std::llround(cellOf(e, e.recordCount() - 1, "BAKIYE").toDouble() * 100));
    }

    // Pays on the card-payment page as a person would: in the embedded browser where the build
    // has one, else with the form's own POST carrying the client's session.
    void payOnThePage(TForm1 &w, const QString &amount)
    {
        child<QTabWidget>(&w, "sPageControl1")->setCurrentWidget(child<QWidget>(&w, "ss"));
        auto *pos = child<SanalPosPage>(&w, "sanalPosPage");
#ifdef DOVREK_HAVE_WEBENGINE
        // embeddedBrowserAvailable can still say no at run time, in which case the form POST below
        // is used instead.
        if (embeddedBrowserAvailable()) {
            auto *view = qobject_cast<QWebEngineView *>(pos->browser());
            QVERIFY(view);
            QSignalSpy loaded(view, &QWebEngineView::loadFinished);
            // A load recorded by the spy is accepted even when wait reports a timeout; the last
            // recorded load must have succeeded.
            QVERIFY(loaded.wait(60000) || loaded.count() > 0);
            QVERIFY(loaded.last().at(0).toBool());
            const QString fill = QStringLiteral(
                "document.getElementById('kart_sahibi').value='Ali Öztürk';"
                "document.getElementById('kart_no').value='4111 1111 1111 1111';"
                "document.getElementById('son_kullanma').value='12/39';"
                "document.getElementById('cvv').value='123';"
                "document.getElementById('tutar').value='%1';"
                "document.querySelector('form').submit();").arg(amount);
            // Cleared so the next wait sees only the load caused by submitting the form.
            loaded.clear();
            view->page()->runJavaScript(fill);
            QVERIFY(loaded.wait(60000));
            QString html;
            bool done = false;
            // toHtml answers through a callback; done is polled for up to 30 s before the page
            // text is checked.
            view->page()->toHtml([&](const QString &h) {
                html = h;
                done = true;
            });
            QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
            QVERIFY2(html.contains(QStringLiteral("Ödemeniz alındı")), qPrintable(html.left(2000)));
            // Returns before the POST path, so the payment is made only once.
            return;
        }
#endif
        const QUrl address(pos->lastAddress());
        httplib::Client http("127.0.0.1", server->port());
        const QByteArray body = "carino=1001&sube=MERKEZ&kart_sahibi=Ali&kart_no=4111111111111111&son_kullanma=12%2F39&cvv=123&tutar="
            + QUrl::toPercentEncoding(amount);
        httplib::Headers headers{{"Authorization", "Bearer " + w.bagc.sessionToken().toStdString()}};
        auto res = http.Post(address.path().toStdString(), headers, body.constData(), size_t(body.size()),
            "application/x-www-form-urlencoded");
        QVERIFY(res);
        QCOMPARE(res->status, 200);
        QVERIFY(QString::fromStdString(res->body).contains(QStringLiteral("Ödemeniz alındı")));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.setUp());
        qputenv("HOME", QFile::encodeName(home.path()));
        // XDG_CONFIG_HOME is pointed inside the temporary home too, so config read or written
        // through that location stays there.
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

    // The statement's last running balance, CariDurumVer and the customer list: one number.
    void threePlacesOneNumber()
    {
        ScopedIdentitySources id(test::workstation(QStringLiteral("DEMO-BAYI")));
        TForm1 w(test::clientConfig(*server));
        QVERIFY(signIn(w));
        StatementPage *page = showStatement(w);
        QVERIFY(page);
        QVERIFY(page->EKSTRE.recordCount() > 10);
        const qint64 statement = lastBalance(page);

        QString durum;
        // QVERIFY requires BaglanDene on w.bagc to succeed before the proxy uses that connection;
        // it is closed once CariDurumVer has answered.
        QVERIFY(BaglanDene(w.bagc, 0));
        {
            TServerMethods1Client proxy(&w.bagc);
            durum = proxy.CariDurumVer(1001);
        }
        w.bagc.close();

        Connection salesperson;
        // A second session, signed in as the salesperson, fetches the customer list the way that
        // role sees it.
        server->open(salesperson, QStringLiteral("SATICI"), QStringLiteral("SATICI123"));
        double listed = 0;
        bool found = false;
        {
            TServerMethods1Client proxy(&salesperson);
            std::unique_ptr<TSonucBilgisi> record(proxy.BuyukGetir(QStringLiteral("DEMO-SATICI"))->copy());
            // Searches with empty text; the row whose CARINO is 1001 is picked from the returned
            // table and its TLBAKIYE kept.
            const TableData *customers = proxy.CariAra(std::move(record), QString());
            QVERIFY(customers);
            const int carino = customers->columnIndex(QStringLiteral("CARINO"));
            const int bakiye = customers->columnIndex(QStringLiteral("TLBAKIYE"));
            for (int r = 0; r < customers->rowCount; ++r)
                if (customers->columns[size_t(carino)].intAt(r) == 1001) {
                    listed = customers->columns[size_t(bakiye)].doubleAt(r);
                    found = true;
                }
        }
        QVERIFY(found);
        // All three must match in kuruş: the status text parsed by kurusOfText, the listed double
        // rounded, and the statement's last balance.
        QCOMPARE(kurusOfText(durum), statement);
        QCOMPARE(qint64(std::llround(listed * 100)), statement);
        // Column D marks the balance's sign: B when positive, A when negative, a single space at
        // zero.
        QCOMPARE(cellOf(page->EKSTRE, page->EKSTRE.recordCount() - 1, "D").toString(),
            statement > 0 ? QString("B") : statement < 0 ? QString("A") : QString(" "));
    }

    // Pay on the page; the next statement load shows the collection; its "PDF Al" writes a
    // receipt with the account's name and the amount.
    void paymentOnThePageReachesTheStatementAndItsReceipt()
    {
        QVERIFY2(test::pdfTextAvailable(), "pdftotext (poppler-utils) is missing: scripts/install-deps.sh");
        ScopedIdentitySources id(test::workstation(QStringLiteral("DEMO-BAYI")));
        MessageRecorder messages;
        TForm1 w(test::clientConfig(*server));
        QVERIFY(signIn(w));
        StatementPage *page = showStatement(w);
        QVERIFY(page);
        const int before = page->EKSTRE.recordCount();
        const qint64 balanceBefore = lastBalance(page);

        payOnThePage(w, QStringLiteral("1.234,56"));
        // A QVERIFY inside payOnThePage only leaves that helper, so the test checks for a recorded
        // failure and stops here.
        if (QTest::currentTestFailed())
            return;

        page = showStatement(w);
        QVERIFY(page);
        Dataset &e = page->EKSTRE;
        // Exactly one new statement row, the collection, must follow the payment.
        QCOMPARE(e.recordCount(), before + 1);
        const int last = e.recordCount() - 1;
        QCOMPARE(cellOf(e, last, "TURADI").toString(), QString("Tahsilat"));
        QCOMPARE(cellOf(e, last, "ALACAK").toDouble(), 1234.56);
        // A collection lowers the balance by the amount: a balance of 500000 kuruş becomes 376544.
        QCOMPARE(lastBalance(page), balanceBefore - 123456);

        // "Hareket İncele" on the new row, then "PDF Al"
        ShellRecorder shell;
        GridView *g = page->grid();
        // Selects the TURADI cell of the new row so that H1 acts on the collection.
        g->view()->setCurrentIndex(g->view()->model()->index(last, g->columnIndex(QStringLiteral("TURADI"))));
        bool clicked = false;
        // Records whether belgeyaz was visible and presses it to write the PDF, then closes the
        // dialog with Kapat; if belgeyaz was hidden, clicked stays false and the check after H1
        // fails.
        testing::whenModalShown([&clicked](QWidget *modal) {
            auto *t = qobject_cast<Tayrinti_tahsilat *>(modal);
            if (!t)
                return;
            clicked = t->belgeyaz->isVisible();
            if (clicked)
                t->belgeyaz->click();
            t->Kapat->click();
        }, 30000);
        child<QAction>(&w, "H1")->trigger();
        QVERIFY(clicked);
        const QList<QUrl> opened = shell.openedUrls();
        // Exactly one URL is handed to the shell, the receipt, which must be a sanalposodeme*.pdf
        // in the GetBelgelerim folder.
        QCOMPARE(opened.size(), 1);
        const QString path = opened[0].toLocalFile();
        QVERIFY2(QFileInfo(path).fileName().startsWith("sanalposodeme") && path.endsWith(".pdf"), qPrintable(path));
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(GetBelgelerim()).absolutePath());
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QString text = test::pdfText(pdf.readAll());
        // The receipt text must name the demo account, show the amount formatted with TL and show
        // the card number masked except its last four digits.
        QVERIFY2(text.contains(QString::fromUtf8(kDemoAccountName)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("1.234,56 TL")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("**** **** **** 1111")), qPrintable(text));
        // No message may have been recorded during the payment, the reload or the receipt.
        QCOMPARE(messages.count(), 0);
    }
};

DOVREK_WEBENGINE_TEST_MAIN(TestStatementE2e)
#include "tst_statement_e2e.moc"
