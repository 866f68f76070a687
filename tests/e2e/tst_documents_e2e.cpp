#include "clientsession.h"
#include "testhome.h"
#include "windowtest.h"

#include "client/content/documentspage.h"
#include "client/shell/startup.h"
#include "platform/folders.h"
#include "platform/testing/messagerecorder.h"
#include "platform/testing/shellrecorder.h"
#include "rpc/proxy.h"
#include "rpc/serverfile.h"
#include "slowrelay.h"
#include "widgets/grid/gridview.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace dovrek;
using dovrek::test::AppServerProcess;
using dovrek::test::child;
using dovrek::testing::MessageRecorder;
using dovrek::testing::ShellRecorder;

namespace {

QByteArray sha256Of(const QString &path)
{
    QFile f(path);
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !h.addData(&f))
        return {};
    return h.result().toHex();
}

// Every posted record of the dataset's ILERI, as the grid would repaint it.
class ProgressWatch final : public DatasetObserver {
public:
    explicit ProgressWatch(Dataset &ds) : m_ds(ds) { ds.addObserver(this); }
    ~ProgressWatch() override { m_ds.removeObserver(this); }
    void datasetReset() override {}
    void recordChanged(int row) override { values << m_ds.valueAt(row, m_ds.fieldByName(QStringLiteral("ILERI")).index()).toInt(); }
    QList<int> values;

private:
    Dataset &m_ds;
};

} // namespace

// The documents tab against a real server with its demo documents.
class TestDocumentsE2e : public QObject {
    Q_OBJECT

    std::unique_ptr<AppServerProcess> server;
    test::TestHome home;

    QString serverDocument(const QString &name) const
    {
        return QDir(server->databasePath() + QStringLiteral("-belgeler")).filePath(name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.setUp());
        prepareApplication(); // the program's look, as in the pictures
        qputenv("HOME", QFile::encodeName(home.path()));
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

    // The list shows an icon of every type; the 10 MB document downloads on a worker, paced to a
    // few seconds as over a dealer's line: the row's progress takes many values while the bytes
    // arrive, repainted at most every ~50 ms, and ends at 100; the UI thread is never late by
    // more than 50 ms; the file on the desktop is the server's, byte for byte.
    void largeDocumentWithProgressAndAnIdleWindow()
    {
        ScopedIdentitySources id(test::workstation(QStringLiteral("DEMO-BAYI")));
        MessageRecorder messages;
        ShellRecorder shell;
        test::SlowRelay line(server->port(), 4'000'000);
        QVERIFY(line.listening());
        TForm1 w(test::clientConfig(line.port()));
        QVERIFY(test::signInAndLoad(w, QStringLiteral("BAYI"), QStringLiteral("BAYI123")));
        w.resize(1366, 768);
        auto *page = child<DocumentsPage>(&w, "documentsPage");
        QSignalSpy loaded(page, &DocumentsPage::loadFinished);
        test::showTab(&w, "tabdosyalar");
        QVERIFY(loaded.wait(30000));
        Dataset &d = page->dosyatable;
        QSet<int> types;
        int large = -1;
        for (int r = 0; r < d.recordCount(); ++r) {
            types << d.valueAt(r, d.fieldByName("TUR").index()).toInt();
            if (d.valueAt(r, d.fieldByName("ACIKLAMA").index()).toString().contains(QStringLiteral("10 MB")))
                large = r;
        }
        QCOMPARE(types, (QSet<int>{0, 1, 2, 3, 4, 5, 6}));
        QVERIFY(large >= 0);
        const QString name = d.valueAt(large, d.fieldByName("DOSYAYOL").index()).toString();
        QVERIFY(QFileInfo(serverDocument(name)).size() > 9 * 1024 * 1024);

        ProgressWatch watch(d);
        qint64 worstGap = 0;
        QElapsedTimer beat;
        QTimer heartbeat;
        heartbeat.setInterval(5);
        bool shot = false;
        connect(&heartbeat, &QTimer::timeout, this, [&] {
            worstGap = std::max(worstGap, beat.restart());
            if (!shot && !watch.values.isEmpty() && watch.values.last() >= 30 && watch.values.last() < 70) {
                shot = true;
                test::screenshot(&w, "documents-download");
                beat.restart(); // the picture is the test's, not the window's
            }
        });
        QSignalSpy done(page, &DocumentsPage::downloadFinished);
        page->grid()->setFocusedRecord(large);
        messages.answerNext(mrYes);
        QElapsedTimer took;
        took.start();
        beat.start();
        heartbeat.start();
        page->cxGridDBTableViewdosyalarBUTTONPropertiesButtonClick();
        QVERIFY(done.wait(30000));
        heartbeat.stop();
        const qint64 ms = took.elapsed();
        QVERIFY(shot);
        const QString saved = done.first().first().toString();
        QCOMPARE(saved, QDir(GetDesktop()).filePath(name));
        QCOMPARE(sha256Of(saved), sha256Of(serverDocument(name)));
        QVERIFY2(worstGap - heartbeat.interval() <= 50,
            qPrintable(QStringLiteral("the UI thread was late by %1 ms").arg(worstGap - heartbeat.interval())));
        QSet<int> whileArriving;
        for (int v : watch.values)
            if (v < 100)
                whileArriving << v;
        QVERIFY2(whileArriving.size() >= 10, qPrintable(QStringLiteral("%1 values in %2 ms").arg(whileArriving.size()).arg(ms)));
        QCOMPARE(watch.values.last(), 100);
        // At most one repaint per interval, give or take the first and the last.
        QVERIFY2(watch.values.size() <= ms / DocumentsPage::kRepaintMs + 3,
            qPrintable(QStringLiteral("%1 repaints in %2 ms").arg(watch.values.size()).arg(ms)));
        QCOMPARE(shell.openedUrls().size(), 1); // a picture is a document
        qInfo("10 MB document: %lld ms, %lld repaints, worst UI gap %lld ms", ms, qint64(watch.values.size()), worstGap);
    }

    // The progress the transfer reports takes many values while the bytes still arrive: counted
    // as they come off the connection, not after the whole answer is in memory.
    void progressFollowsTheBytesAsTheyArrive()
    {
        Connection c;
        server->open(c, QStringLiteral("BAYI"), QStringLiteral("BAYI123"));
        {
            TServerMethods1Client proxy(&c);
            QVERIFY(proxy.BuyukGetir(QStringLiteral("DEMO-BAYI")));
        }
        int sirano = -1;
        QString name;
        {
            TServerMethods1Client proxy(&c);
            const TableData *list = proxy.DosyaListesi2();
            QVERIFY(list);
            for (int r = 0; r < list->rowCount; ++r)
                if (list->columns[size_t(list->columnIndex("ACIKLAMA"))].stringAt(r).contains(QStringLiteral("10 MB"))) {
                    sirano = int(list->columns[size_t(list->columnIndex("SIRANO"))].intAt(r));
                    name = list->columns[size_t(list->columnIndex("DOSYAYOL"))].stringAt(r);
                }
        }
        QVERIFY(sirano > 0);
        QTemporaryDir target;
        QSet<int> whileArriving;
        ServerFile file;
        file.folder = target.path();
        file.open = false;
        file.progressIntervalMs = 0;
        file.streamed = [sirano](TServerMethods1Client &proxy, const TServerMethods1Client::DocumentHead &head,
                            const TServerMethods1Client::StreamBytes &bytes) { proxy.BelgeIndir(sirano, head, bytes); };
        file.progress = [&](qint64 received, qint64 total) {
            if (received < total)
                whileArriving << int(received * 100 / total);
        };
        const SavedFile saved = fetchServerFile(c, Via::Main, Report::Nothing, file);
        QVERIFY(saved);
        QVERIFY2(whileArriving.size() >= 10, qPrintable(QString::number(whileArriving.size())));
        QCOMPARE(sha256Of(saved.path), sha256Of(serverDocument(name)));
    }
};

QTEST_MAIN(TestDocumentsE2e)
#include "tst_documents_e2e.moc"
