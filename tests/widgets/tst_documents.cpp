/*
 * Qt Test suite for the documents tab of the main window, run against a fake server that answers
 * the list call "DosyaListesi2" and the download call "BelgeIndir". Message boxes and shell opens
 * are recorded rather than shown, and the desktop folder under a temporary home is inspected after
 * each download. init gives every test a fresh server with a four-row list and an empty desktop,
 * and cleanup drops the server and ends the window test. Tests show the tab through showDocuments,
 * start downloads through download or the button handler, and read the saved path from the first
 * argument of downloadFinished.
 */
#include "fakeserver.h"
#include "testhome.h"
#include "windowtest.h"

#include "client/content/documentspage.h"
#include "client/shell/tform1.h"
#include "platform/folders.h"
#include "platform/testing/messagerecorder.h"
#include "platform/testing/shellrecorder.h"
#include "rpc/baglandene.h"
#include "rpc/serverfile.h"
#include "widgets/grid/gridview.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace dovrek;
using dovrek::test::child;
using dovrek::test::FakeServer;
using dovrek::testing::MessageRecorder;
using dovrek::testing::ShellRecorder;

namespace {

// One row of the fake document list: its number, its description and the file path the server
// announces for it.
struct Doc {
    int sirano;
    const char *aciklama;
    const char *yol;
};

// Builds the list reply with the five columns the page reads, adding one row per Doc and counting
// each in rowCount. TUR is always 9 and ILERI always 77, so the tests can see the page put its own
// values in their place.
std::shared_ptr<TableData> documentList(const std::vector<Doc> &docs)
{
    auto t = std::make_shared<TableData>();
    t->columns = {Column({QStringLiteral("SIRANO"), FieldType::Int32}), Column({QStringLiteral("TUR"), FieldType::Int32}),
        Column({QStringLiteral("ACIKLAMA"), FieldType::String}), Column({QStringLiteral("DOSYAYOL"), FieldType::String}),
        Column({QStringLiteral("ILERI"), FieldType::Int32})};
    for (const Doc &d : docs) {
        t->columns[0].appendInt(d.sirano);
        t->columns[1].appendInt(9); // whatever the server says, the client decides
        t->columns[2].appendString(QString::fromUtf8(d.aciklama));
        t->columns[3].appendString(QString::fromUtf8(d.yol));
        // 77 is a nonzero progress that the page must reset to 0, as
        // listLoadsOnceWithTypesAndCaption checks.
        t->columns[4].appendInt(77);
        ++t->rowCount;
    }
    return t;
}

// Builds a download reply of announced size, name and stream. A negative announced value uses the
// real byte count, so "abc" is announced as 3; any other value lets a test announce a size that
// does not match the stream.
std::vector<WireValue> document(const QByteArray &bytes, const QString &name, qint64 announced = -1)
{
    return {WireValue::int64(announced < 0 ? bytes.size() : announced), WireValue::string(name), WireValue::stream(bytes)};
}

// An unreadable or absent file yields "<missing>" instead of empty bytes, so a comparison cannot
// pass by accident against empty content.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestDocuments : public QObject {
    Q_OBJECT

    test::TestHome home;
    // Created in init and reset in cleanup, so each test starts with the same answers and with
    // call counts at zero.
    std::unique_ptr<FakeServer> server;
    // Set once in initTestCase, after HOME is redirected, so it points inside the test home.
    QString desktop;

    // The spy is made before the tab is shown so that an early loadFinished is not missed. Returns
    // nullptr after 10 s without a load, and callers check this with QVERIFY.
    DocumentsPage *showDocuments(TForm1 &w)
    {
        auto *page = child<DocumentsPage>(&w, "documentsPage");
        QSignalSpy loaded(page, &DocumentsPage::loadFinished);
        test::showTab(&w, "tabdosyalar");
        if (!loaded.wait(10000))
            return nullptr;
        return page;
    }

    // "İndir" on a row, answering the question with `answer`; waits for the download's end when
    // one starts.
    QString download(DocumentsPage *page, MessageRecorder &messages, int row, int answer = mrYes)
    {
        // Connected before the click, because the download may finish before control comes back
        // here.
        QSignalSpy done(page, &DocumentsPage::downloadFinished);
        page->grid()->setFocusedRecord(row);
        messages.answerNext(answer);
        page->cxGridDBTableViewdosyalarBUTTONPropertiesButtonClick();
        // The flag is read right after the click; when it is still false (the user said no, or
        // another download is running), the helper returns a marker instead of waiting.
        if (!page->_indirmeyapiliyormu)
            return QStringLiteral("<not started>");
        if (!done.wait(10000))
            return QStringLiteral("<timed out>");
        // First argument of the first emission: the saved path, which the tests expect to be empty
        // when nothing was saved.
        return done.first().first().toString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.setUp());
        // HOME and XDG_CONFIG_HOME are set before GetDesktop, so the desktop and the settings
        // resolve inside the test home.
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
        desktop = GetDesktop();
    }

    void init()
    {
        // Replaces the pause hook with a lambda that ignores its int and does nothing.
        setBaglanDenePause([](int) {});
        // The desktop is emptied and recreated, so the entryList comparisons see only the files
        // the current test wrote.
        QDir(desktop).removeRecursively();
        QDir().mkpath(desktop);
        server = std::make_unique<FakeServer>();
        // The four rows cover a plain name, a path climbing out, a Windows path with an upper-case
        // extension, and a sub-folder.
        server->answer(QStringLiteral("DosyaListesi2"),
            {WireValue::table(documentList({{1, "Fiyat listesi", "FIYAT.xlsx"}, {2, "Betik", "../../evil.sh"},
                                               {3, "Katalog", "C:\\belgeler\\katalog.PDF"}, {4, "Alt klasör", "a/b.pdf"}}))});
    }

    void cleanup()
    {
        server.reset();
        test::endOfWindowTest();
    }

    // The icon index by extension, upper-cased; only the last part of a path counts.
    void typeCodeByExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("code");
        // "foto.jpeg" maps to 0 while "foto.jpg" maps to 2, "klasor.pdf/dosya" shows that only the
        // last path part counts, "arsiv.tar.gz" that only the last extension counts, and ".pdf"
        // counts as a pdf.
        const std::pair<const char *, int> rows[] = {{"veri.mdb", 1}, {"a.BMP", 2}, {"resim.png", 2}, {"foto.jpg", 2},
            {"foto.jpeg", 0}, {"mektup.doc", 3}, {"mektup.DOCX", 3}, {"form.pdf", 4}, {"C:\\x\\FORM.PDF", 4},
            {"sunum.ppt", 5}, {"sunum.pptx", 5}, {"liste.xls", 6}, {"liste.xlsx", 6}, {"notlar.txt", 0},
            {"uzantisiz", 0}, {"", 0}, {"klasor.pdf/dosya", 0}, {"arsiv.tar.gz", 0}, {".pdf", 4}};
        for (const auto &[path, code] : rows)
            QTest::newRow(path) << QString::fromUtf8(path) << code;
    }
    void typeCodeByExtension()
    {
        QFETCH(QString, path);
        QFETCH(int, code);
        QCOMPARE(DosTurnoVer(path), code);
        // Each code must also be a valid index into the list documentTypeIcons returns.
        QVERIFY(size_t(code) < documentTypeIcons(16).size());
    }

    // The name a document is saved under never leaves the desktop, and an existing file is kept
    // unless the user says it may go.
    void savedNameStaysOnTheDesktop_data()
    {
        QTest::addColumn<QString>("serverName");
        QTest::addColumn<QString>("existing"); // a file already on the desktop
        QTest::addColumn<int>("replaceAnswer");
        QTest::addColumn<QString>("savedAs"); // empty: nothing saved
        QTest::newRow("climbing out") << "../../evil.sh" << "" << 0 << "evil.sh";
        QTest::newRow("sub-folder") << "a/b.pdf" << "" << 0 << "b.pdf";
        QTest::newRow("windows path") << "C:\\x\\y\\c.xlsx" << "" << 0 << "c.xlsx";
        QTest::newRow("absolute") << "/etc/passwd" << "" << 0 << "passwd";
        QTest::newRow("dot dot") << ".." << "" << 0 << "";
        QTest::newRow("nothing") << "" << "" << 0 << "";
        QTest::newRow("existing, kept") << "liste.pdf" << "liste.pdf" << int(mrNo) << "liste (2).pdf";
        QTest::newRow("existing, replaced") << "liste.pdf" << "liste.pdf" << int(mrYes) << "liste.pdf";
        QTest::newRow("existing twice, kept") << "liste.pdf" << "liste.pdf,liste (2).pdf" << int(mrNo) << "liste (3).pdf";
    }
    void savedNameStaysOnTheDesktop()
    {
        QFETCH(QString, serverName);
        QFETCH(QString, existing);
        QFETCH(int, replaceAnswer);
        QFETCH(QString, savedAs);
        // The names are comma separated; each file gets "eski" so the test can later show it was
        // left untouched.
        const QStringList before = existing.isEmpty() ? QStringList() : existing.split(QLatin1Char(','));
        for (const QString &name : before) {
            QFile f(QDir(desktop).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("eski");
        }
        // The reply does not depend on the row; row 0 is the one downloaded.
        server->answer(QStringLiteral("BelgeIndir"), document("yeni belge", serverName));
        MessageRecorder messages;
        ShellRecorder shell;
        TForm1 w{DeploymentConfig{}};
        test::signedInOffline(w, *server);
        DocumentsPage *page = showDocuments(w);
        QVERIFY(page);
        // Answers are used in order: first the download question, then the replace question. No
        // second answer is queued when the row's replaceAnswer is 0.
        messages.answerNext(mrYes); // the download question
        if (replaceAnswer)
            messages.answerNext(replaceAnswer);
        QSignalSpy done(page, &DocumentsPage::downloadFinished);
        page->grid()->setFocusedRecord(0);
        page->cxGridDBTableViewdosyalarBUTTONPropertiesButtonClick();
        QVERIFY(done.wait(10000));
        const QString path = done.first().first().toString();
        if (savedAs.isEmpty()) {
            QVERIFY(path.isEmpty());
        } else {
            QCOMPARE(path, QDir(desktop).filePath(savedAs));
            QCOMPARE(readFile(path), QByteArray("yeni belge"));
        }
        // Nothing else appeared anywhere under the home folder's desktop, and the old files that
        // were not replaced are as they were.
        QStringList expected = before;
        // The expected files are the old ones plus the saved name, unless the save replaced a file
        // of the same name.
        if (!savedAs.isEmpty() && !expected.contains(savedAs))
            expected << savedAs;
        QStringList found = QDir(desktop).entryList(QDir::Files);
        found.sort();
        expected.sort();
        QCOMPARE(found, expected);
        for (const QString &name : before)
            if (name != savedAs)
                QCOMPARE(readFile(QDir(desktop).filePath(name)), QByteArray("eski"));
        // Also checks that no evil.sh appeared directly in the home folder.
        QVERIFY(!QFile::exists(QDir(home.path()).filePath("evil.sh")));
    }

    // The list comes once per run: types from the extensions, progress 0, the count in the caption.
    void listLoadsOnceWithTypesAndCaption()
    {
        MessageRecorder messages;
        TForm1 w{DeploymentConfig{}};
        test::signedInOffline(w, *server);
        DocumentsPage *page = showDocuments(w);
        QVERIFY(page);
        // The caption carries the row count, 4, in front of the tab name.
        QCOMPARE(test::tabCaption(&w, "tabdosyalar"), QStringLiteral("4=Dosyalar"));
        Dataset &d = page->dosyatable;
        const int tur = d.fieldByName("TUR").index(), ileri = d.fieldByName("ILERI").index();
        // FIYAT.xlsx gives 6, ../../evil.sh gives 0 and katalog.PDF gives 4, in place of the 9 the
        // server sent.
        QCOMPARE(d.valueAt(0, tur).toInt(), 6);
        QCOMPARE(d.valueAt(1, tur).toInt(), 0);
        QCOMPARE(d.valueAt(2, tur).toInt(), 4);
        for (int r = 0; r < d.recordCount(); ++r)
            QCOMPARE(d.valueAt(r, ileri).toInt(), 0);
        // Switching away and back, then waiting 50 ms, must still leave the list call counted
        // once.
        test::showTab(&w, "sstoklistesi");
        test::showTab(&w, "tabdosyalar");
        QTest::qWait(50);
        QCOMPARE(server->callCount(QStringLiteral("DosyaListesi2")), 1);
        QVERIFY(messages.texts().isEmpty());
    }

    // A failed first load says so and the next showing tries again.
    void failedLoadTriesAgain()
    {
        MessageRecorder messages;
        TForm1 w{DeploymentConfig{}};
        test::signedInOffline(w, *server);
        // The failure is set after signing in, so it applies to the list call made when the tab is
        // shown.
        server->fail(QStringLiteral("DosyaListesi2"), QStringLiteral("yok"));
        QVERIFY(showDocuments(w));
        QCOMPARE(messages.texts(), QStringList{kBaglantiKurulamiyor});
        // The table stays inactive after the failure, which is what lets the next showing load it
        // again.
        QVERIFY(!child<DocumentsPage>(&w, "documentsPage")->dosyatable.active());
        // The new one-row answer makes the second showing succeed and changes the caption to
        // 1=Dosyalar.
        server->answer(QStringLiteral("DosyaListesi2"), {WireValue::table(documentList({{1, "Tek", "t.pdf"}}))});
        test::showTab(&w, "sstoklistesi");
        QVERIFY(showDocuments(w));
        QCOMPARE(test::tabCaption(&w, "tabdosyalar"), QStringLiteral("1=Dosyalar"));
    }

    // "Hayır" downloads nothing; "Evet" saves the file; a document is opened, a program never is,
    // and for it the user learns where it lies.
    void questionThenSaveAndOpenOnlyDocuments()
    {
        MessageRecorder messages;
        ShellRecorder shell;
        TForm1 w{DeploymentConfig{}};
        test::signedInOffline(w, *server);
        DocumentsPage *page = showDocuments(w);
        QVERIFY(page);
        // The first parameter is the row's SIRANO: 2 (grid row 1) gets a script climbing out, and
        // every other number gets a pdf.
        server->answerWith(QStringLiteral("BelgeIndir"), [](const WireRequest &r) {
            return r.params.at(0).toInt32() == 2 ? document("#!/bin/sh\n", QStringLiteral("../../evil.sh"))
                                                 : document("%PDF-1.4", QStringLiteral("katalog.pdf"));
        });

        // Answering no shows a confirmation that names the description, and makes no server call.
        QCOMPARE(download(page, messages, 2, mrNo), QStringLiteral("<not started>"));
        QCOMPARE(messages.last().text, QStringLiteral("Belge: Katalog\r\nİndirmek İstiyor musunuz ?"));
        QCOMPARE(messages.last().type, MsgDlgType::Confirmation);
        QCOMPARE(server->callCount(QStringLiteral("BelgeIndir")), 0);

        // Answering yes saves the file on the desktop, opens it through the shell once, and sets
        // row 2's progress to 100.
        QCOMPARE(download(page, messages, 2), QDir(desktop).filePath("katalog.pdf"));
        QCOMPARE(shell.openedUrls().size(), 1);
        QCOMPARE(shell.openedUrls().first().toLocalFile(), QDir(desktop).filePath("katalog.pdf"));
        QCOMPARE(page->dosyatable.valueAt(2, page->dosyatable.fieldByName("ILERI").index()).toInt(), 100);

        messages.clear();
        // The script is saved under its last name only. The opened count stays 1 and no program is
        // started; the message gives the path with native separators.
        QCOMPARE(download(page, messages, 1), QDir(desktop).filePath("evil.sh"));
        QCOMPARE(shell.openedUrls().size(), 1);
        QVERIFY(shell.startedPrograms().isEmpty());
        QCOMPARE(messages.last().text,
            QStringLiteral("Belge masaüstüne kaydedildi:\r\n") + QDir::toNativeSeparators(QDir(desktop).filePath("evil.sh")));
    }

    // A stream shorter or longer than announced, or none, leaves nothing on the desktop.
    void incompleteTransferSavesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("announced");
        // The rows are a stream shorter than announced, one longer, a nonempty stream announced as
        // 0, and no bytes at all.
        QTest::newRow("short") << QByteArray("12345") << qint64(10);
        QTest::newRow("long") << QByteArray("1234567890") << qint64(5);
        QTest::newRow("none announced") << QByteArray("12345") << qint64(0);
        QTest::newRow("empty") << QByteArray() << qint64(0);
    }
    void incompleteTransferSavesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, announced);
        MessageRecorder messages;
        ShellRecorder shell;
        TForm1 w{DeploymentConfig{}};
        test::signedInOffline(w, *server);
        DocumentsPage *page = showDocuments(w);
        QVERIFY(page);
        server->answer(QStringLiteral("BelgeIndir"), document(bytes, QStringLiteral("eksik.pdf"), announced));
        QCOMPARE(download(page, messages, 0), QString());
        // Hidden files are listed too, so a partly written file left behind would also fail the
        // check.
        QVERIFY(QDir(desktop).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(shell.openedUrls().isEmpty());
        QVERIFY(!page->_indirmeyapiliyormu);
        QVERIFY(messages.last().text.startsWith(QStringLiteral("Dosya sunucudan eksik geldi")));
    }

    // While one download runs, "İndir" on any row does nothing and the window stays usable; a
    // server error is told with its kind and the flag is reset.
    void oneDownloadAtATime()
    {
        MessageRecorder messages;
        ShellRecorder shell;
        TForm1 w{DeploymentConfig{}};
        test::signedInOffline(w, *server);
        DocumentsPage *page = showDocuments(w);
        QVERIFY(page);
        server->answer(QStringLiteral("BelgeIndir"), document("abc", QStringLiteral("yavas.pdf")));
        // The 600 ms delay keeps the first download running while the second click and
        // tabdosyalarShow happen.
        server->delay(QStringLiteral("BelgeIndir"), 600);
        QSignalSpy done(page, &DocumentsPage::downloadFinished);
        page->grid()->setFocusedRecord(0);
        messages.answerNext(mrYes);
        page->cxGridDBTableViewdosyalarBUTTONPropertiesButtonClick();
        QVERIFY(page->_indirmeyapiliyormu);
        page->grid()->setFocusedRecord(1);
        page->cxGridDBTableViewdosyalarBUTTONPropertiesButtonClick();
        // Showing the tab during a download must not load the list again; the DosyaListesi2 count
        // below stays 1.
        page->tabdosyalarShow();
        // Only the first question was asked; the click on row 1 raised none.
        QCOMPARE(messages.count(), 1); // no second question
        QVERIFY(done.wait(10000));
        QCOMPARE(server->callCount(QStringLiteral("BelgeIndir")), 1);
        QCOMPARE(server->callCount(QStringLiteral("DosyaListesi2")), 1);

        // After the failure the path is empty, the flag is false again, and the message carries
        // the server's text.
        server->fail(QStringLiteral("BelgeIndir"), QStringLiteral("Belge okunamadı"));
        messages.clear();
        QCOMPARE(download(page, messages, 1), QString());
        QVERIFY(!page->_indirmeyapiliyormu);
        QVERIFY2(messages.last().text.contains(QStringLiteral("Belge okunamadı")), qPrintable(messages.last().text));
    }
};

QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
