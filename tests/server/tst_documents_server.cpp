/*
 * Drives the service's document methods through a business fixture and checks how stored documents
 * are listed, downloaded and described. The list, the download and the caller's card are called
 * through a fixture that owns its database, and the download fixture also gets a documents folder
 * of its own. Streams kept in a file are sent through a fake server over a real connection, which
 * checks that they cross block by block. All files live under one temporary directory, and each
 * test or data row uses its own folder or file name there, so rows and files never meet across
 * tests.
 */
#include "businessfixture.h"
#include "fakeserver.h"

#include "rpc/proxy.h"
#include "wire/wireerror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace dovrek;
using namespace dovrek::server;

using Fixture = dovrek::test::BusinessFixture;

namespace {

// Fills size bytes with a value that depends on the position, so a block that is moved, dropped or
// repeated changes the bytes the test compares. For example, byte 5 is 5 * 131 = 655, and 655 &
// 0xff = 143; from index 4099 on, the i / 4099 term adds one more to each value.
QByteArray pattern(qint64 size)
{
    // Qt::Uninitialized skips zero-filling, because the loop below writes every byte anyway.
    QByteArray b(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        b[i] = char((i * 131 + i / 4099) & 0xff);
    return b;
}

// Reports success only when the file opened for writing and every byte went out; a short write
// counts as failure, so a test's QVERIFY catches it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The fixture with a document folder of its own and the documents a test puts into it.
struct DocumentFixture : Fixture {
    // The documents folder handed to the service, kept so tests can put files inside it or one
    // level above it.
    QString folder;

    // Builds the options as a static helper so they exist before the base fixture is constructed
    // in the initializer list; only the documents folder is set.
    static ServiceOptions withFolder(const QString &folder)
    {
        ServiceOptions o;
        o.documentsFolder = folder;
        return o;
    }
    explicit DocumentFixture(const QString &folder)
        : Fixture(withFolder(folder))
        , folder(folder)
    {
        // Creates the folder, with any missing parents, after the service has been given its path;
        // mkpath also succeeds when the folder already exists.
        QDir().mkpath(folder);
    }

    // Inserts one row into belgeler through a database opened at the fixture's path, with the
    // description derived from the number (5 gives "Belge 5"). The tests below leave dosya empty
    // when the content travels in the icerik blob, and fill it when it names a file in the folder.
    void addDocument(int belgeno, const QString &adi, const QString &dosya, const QByteArray &icerik = {}, const char *tarih = "2026-01-01")
    {
        Db db(path);
        db.query("INSERT INTO belgeler (belgeno, adi, aciklama, tarih, icerik, dosya) VALUES (?, ?, ?, ?, ?, ?)")
            .bind(1, belgeno).bind(2, adi).bind(3, QStringLiteral("Belge %1").arg(belgeno)).bind(4, tarih).bindBlob(5, icerik)
            .bind(6, dosya).exec();
    }
};

} // namespace

// Holds one temporary directory for the whole run, which is removed with the object; each test
// gives its folder or file a distinct name inside it.
class TestDocumentsServer : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // The list: every document, newest first, TUR and ILERI as writable integers at 0, the name as
    // the path; a session is needed.
    void listOfDocuments()
    {
        DocumentFixture f(dir.filePath("list"));
        f.addDocument(1, QStringLiteral("eski.pdf"), {}, "x", "2025-01-01");
        f.addDocument(2, QStringLiteral("../../yeni.xlsx"), {}, "y", "2026-02-01");
        // The two rows were inserted in ascending order, but number 2 has the later date, so row 0
        // must carry SIRANO 2 and its name cut to the base name yeni.xlsx.
        const auto table = f.callAs(f.sessionOf(1), QStringLiteral("DosyaListesi2")).at(0).toTable();
        QCOMPARE(table->rowCount, 2);
        // Looks columns up by name so the checks do not depend on column order.
        const auto col = [&](const char *name) { return size_t(table->columnIndex(QString::fromLatin1(name))); };
        QCOMPARE(table->columns[col("SIRANO")].intAt(0), 2);
        QCOMPARE(table->columns[col("DOSYAYOL")].stringAt(0), QStringLiteral("yeni.xlsx"));
        QCOMPARE(table->columns[col("TUR")].type(), FieldType::Int32);
        QCOMPARE(table->columns[col("ILERI")].intAt(1), 0);
        QVERIFY_THROWS_EXCEPTION(MethodError, f.call(QStringLiteral("DosyaListesi2")));
    }

    // A document: its name only as a base name; kept in the database it travels in the answer,
    // kept on disk it is sent from its file; a file name that leads out of the folder, a missing
    // file or an unknown number answer nothing.
    void documentFromDatabaseOrDisk_data()
    {
        QTest::addColumn<QString>("adi");
        QTest::addColumn<QString>("dosya");
        QTest::addColumn<bool>("onDisk");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("answered");
        QTest::newRow("in the database") << "form.pdf" << "" << false << "form.pdf" << true;
        QTest::newRow("on disk") << "katalog.pdf" << "katalog.pdf" << true << "katalog.pdf" << true;
        // Backslashes also count as separators, so only evil.sh is offered.
        QTest::newRow("name with a path") << "..\\..\\x\\evil.sh" << "" << false << "evil.sh" << true;
        QTest::newRow("name with control characters") << "a\nb?.pdf" << "" << false << "ab.pdf" << true;
        // A leading dot is dropped along with the path, so a hidden file's name is not offered as
        // hidden.
        QTest::newRow("hidden name") << "../.bashrc" << "" << false << "bashrc" << true;
        // In rows where answered is false, the offered name is empty as well.
        QTest::newRow("stored path climbing out") << "x.pdf" << "../outside.pdf" << false << "" << false;
        QTest::newRow("stored absolute path") << "x.pdf" << "/etc/passwd" << false << "" << false;
        QTest::newRow("file missing") << "x.pdf" << "gone.pdf" << false << "" << false;
    }
    void documentFromDatabaseOrDisk()
    {
        QFETCH(QString, adi);
        QFETCH(QString, dosya);
        QFETCH(bool, onDisk);
        QFETCH(QString, offered);
        QFETCH(bool, answered);
        // Spaces in the data tag become underscores, so each row gets its own folder, for example
        // in_the_database.
        DocumentFixture f(dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
        const QByteArray bytes = pattern(5000);
        // Puts known bytes one level above the folder, so a stored ../ path that the service
        // followed would send them instead of nothing.
        QVERIFY(writeFile(QDir(f.folder).filePath("../outside.pdf"), "secret"));
        if (onDisk)
            QVERIFY(writeFile(QDir(f.folder).filePath(dosya), bytes));
        // For a disk document the blob stays empty, so the bytes can only come from the file;
        // otherwise the blob holds them.
        f.addDocument(5, adi, dosya, onDisk ? QByteArray() : bytes);
        const auto v = f.callAs(f.sessionOf(1), QStringLiteral("BelgeIndir"), {WireValue::int32(5)});
        // The answer has three values: the size, the offered name and the stream.
        QCOMPARE(v.size(), size_t(3));
        QCOMPARE(v[1].toString(), offered);
        // A refused document still answers, with size 0 and an empty stream rather than an
        // exception.
        if (!answered) {
            QCOMPARE(v[0].toInt64(), 0);
            QCOMPARE(v[2].streamLength(), 0);
            return;
        }
        QCOMPARE(v[0].toInt64(), bytes.size());
        QCOMPARE(v[2].streamLength(), bytes.size());
        if (onDisk) {
            // A disk document travels as a file stream whose announced length matches the file.
            QVERIFY(v[2].toFileStream());
            QVERIFY(v[2].toStream().isEmpty()); // not read into memory
        } else {
            QCOMPARE(v[2].toStream(), bytes);
        }
        // An unknown number, 99, also answers size 0.
        const auto unknown = f.callAs(f.sessionOf(1), QStringLiteral("BelgeIndir"), {WireValue::int32(99)});
        QCOMPARE(unknown[0].toInt64(), 0);
    }

    // The card: the caller's own account whatever the arguments name, the representative's
    // contact, and never a password.
    void cardOfTheCaller_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("carino");
        QTest::addColumn<QString>("cariAdi");
        QTest::addColumn<QString>("kullanici");
        // User 1 is tied to account 10 and user 2 to none, so the second card has number 0 and an
        // empty account name.
        QTest::newRow("dealer") << 1 << 10 << "ÖRNEK OTO" << "BAYI";
        QTest::newRow("salesperson") << 2 << 0 << "" << "SATICI";
    }
    void cardOfTheCaller()
    {
        QFETCH(int, user);
        QFETCH(int, carino);
        QFETCH(QString, cariAdi);
        QFETCH(QString, kullanici);
        Fixture f;
        // The arguments name account 11 and a string; the card must still follow the session's
        // user.
        const auto v = f.callAs(f.sessionOf(user), QStringLiteral("MobilCariBilgisiGetir"),
            {WireValue::int32(11), WireValue::string(QStringLiteral("WS-KAPALI"))});
        const auto card = TMobilCariBilgisi::fromWire(*v.at(0).toObject());
        QCOMPARE(card->CARINO(), carino);
        QCOMPARE(card->CARIADI(), cariAdi);
        QCOMPARE(card->KULLANICIADI(), kullanici);
        QCOMPARE(card->SATICIADI(), QStringLiteral("AYŞE KAYA"));
        QVERIFY(card->SIFRE().isEmpty());
        // Checks every field, so a password cannot slip out under another field name; the field's
        // name is printed when the check fails.
        for (const auto &[name, value] : v.at(0).toObject()->fields)
            QVERIFY2(!value.toString().contains(QStringLiteral("SIFRE")) && !value.toString().contains(QStringLiteral("S1")),
                qPrintable(name));
        // Without a session the call is refused.
        QVERIFY_THROWS_EXCEPTION(MethodError, f.call(QStringLiteral("MobilCariBilgisiGetir"), {WireValue::int32(0), WireValue::string({})}));
    }

    // A stream kept in a file crosses the real transport block by block: the head comes before
    // any byte, the bytes are the file's, and a receiver that stops ends the call with an error.
    void fileStreamCrossesTheTransport()
    {
        const QString path = dir.filePath("stream.bin");
        // Three mebibytes plus 17 bytes, so the transfer needs many blocks and the last one is
        // partial.
        const QByteArray bytes = pattern(3 * 1024 * 1024 + 17);
        QVERIFY(writeFile(path, bytes));
        test::FakeServer server;
        // The fake server answers every BelgeIndir call with the announced size, a name and a file
        // stream over the file just written.
        server.answerWith(QStringLiteral("BelgeIndir"), [&](const WireRequest &) {
            return std::vector<WireValue>{WireValue::int64(bytes.size()), WireValue::string(QStringLiteral("b.bin")),
                WireValue::fileStream(std::make_shared<FileStream>(FileStream{path, bytes.size()}))};
        });
        Connection c;
        server.configure(c);
        c.open();
        TServerMethods1Client proxy(&c);
        QByteArray received;
        qint64 announced = -1, length = -1;
        int blocks = 0;
        // The head callback returns true only when the name matches and no byte has arrived yet,
        // so a wrong or late head makes it refuse.
        proxy.BelgeIndir(
            1,
            [&](qint64 size, const QString &adi, qint64 streamLength) {
                announced = size;
                length = streamLength;
                return adi == QLatin1String("b.bin") && received.isEmpty();
            },
            [&](const char *data, size_t n) {
                received.append(data, qsizetype(n));
                ++blocks;
                return true;
            });
        QCOMPARE(announced, bytes.size());
        QCOMPARE(length, bytes.size());
        QVERIFY(received == bytes);
        // More than ten blocks shows that the bytes arrived in pieces, not as one buffer.
        QVERIFY(blocks > 10);

        // Stopping half-way; the next call on the same connection works again.
        qint64 taken = 0;
        // The data callback returns false once half the bytes have been taken, and the call must
        // end with ConnectionError.
        QVERIFY_THROWS_EXCEPTION(ConnectionError,
            proxy.BelgeIndir(1, [](qint64, const QString &, qint64) { return true; }, [&](const char *, size_t n) {
                taken += qint64(n);
                return taken < bytes.size() / 2;
            }));
        // The connection is opened again, and the next call receives the whole file.
        c.open();
        received.clear();
        proxy.BelgeIndir(1, [](qint64, const QString &, qint64) { return true; }, [&](const char *data, size_t n) {
            received.append(data, qsizetype(n));
            return true;
        });
        QVERIFY(received == bytes);

        // The server's error reaches the caller as the server's error, before any byte.
        server.fail(QStringLiteral("BelgeIndir"), QStringLiteral("Belge yok"));
        bool headSeen = false;
        try {
            // The assignment sets headSeen and also yields true; it is set only if the head
            // callback runs.
            proxy.BelgeIndir(1, [&](qint64, const QString &, qint64) { return headSeen = true; }, [](const char *, size_t) { return true; });
            QFAIL("no error");
        } catch (const ServerError &e) {
            QCOMPARE(e.message(), QStringLiteral("Belge yok"));
        }
        // The error arrived before the head, so the head callback never ran.
        QVERIFY(!headSeen);
    }

    // A file that shrinks after the answer announced it is cut, never padded or sent short as if whole.
    void shrunkFileCutsTheAnswer()
    {
        const QString path = dir.filePath("shrinks.bin");
        QVERIFY(writeFile(path, pattern(100000)));
        test::FakeServer server;
        server.answerWith(QStringLiteral("BelgeIndir"), [&](const WireRequest &) {
            // Announces 200000 bytes over a file that holds 100000, so the stream runs out
            // half-way.
            return std::vector<WireValue>{WireValue::int64(200000), WireValue::string(QStringLiteral("s.bin")),
                WireValue::fileStream(std::make_shared<FileStream>(FileStream{path, 200000}))};
        });
        Connection c;
        server.configure(c);
        c.open();
        TServerMethods1Client proxy(&c);
        bool failed = false;
        try {
            proxy.BelgeIndir(1, [](qint64, const QString &, qint64) { return true; }, [](const char *, size_t) { return true; });
        } catch (const RpcError &) {
            failed = true;
        }
        // Any RpcError counts; if the call returned normally, a short file would have passed as
        // whole.
        QVERIFY(failed);
    }
};

// Generates main, which creates the application object and runs each private slot as a test.
QTEST_MAIN(TestDocumentsServer)
#include "tst_documents_server.moc"
