/*
 * Replays files from the fuzz corpus and crash folders, one test row per file. replay_data scans,
 * for each target, both folders under the source tree and stores the target name and file path.
 * replay reads the file and calls the matching body function. A row passes when the call returns
 * without a crash or an uncaught exception, since nothing is checked after it.
 */
#include "../fuzz/fuzzbodies.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The fuzz targets' kept corpus and crash reproducers through the same bodies in the ordinary
// build: a fault fuzzing found once cannot come back unnoticed.
class TestFuzzCorpus : public QObject {
    Q_OBJECT

private slots:
    void replay_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("file");
        int files = 0;
        for (const char *target : {"decode_request", "decode_response", "records"})
            for (const char *kind : {"corpus", "crashes"}) {
                // A folder that does not exist gives an empty entry list rather than an error.
                const QDir dir(QStringLiteral(DOVREK_SOURCE_DIR "/tests/fuzz/%1/%2").arg(QLatin1String(kind), QLatin1String(target)));
                for (const QString &name : dir.entryList(QDir::Files)) {
                    QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3").arg(QLatin1String(kind), QLatin1String(target), name)))
                        << QString::fromLatin1(target) << dir.filePath(name);
                    ++files;
                }
            }
        // Requiring at least three files keeps a wrong source path from passing with no rows at
        // all.
        QVERIFY(files >= 3);
    }
    void replay()
    {
        QFETCH(QString, target);
        QFETCH(QString, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray input = f.readAll();
        const auto *data = reinterpret_cast<const uint8_t *>(input.constData());
        const size_t size = size_t(input.size());
        // Any target other than the first two goes to decodeRecords.
        if (target == QLatin1String("decode_request"))
            dovrek::fuzz::decodeRequestBody(data, size);
        else if (target == QLatin1String("decode_response"))
            dovrek::fuzz::decodeResponseBody(data, size);
        else
            dovrek::fuzz::decodeRecords(data, size);
    }
};

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "tst_fuzz_corpus.moc"
