#include "rpc/serverfile.h"

#include "platform/message.h"
#include "platform/web.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

namespace dovrek {

namespace {

constexpr qint64 kBlock = 64 * 1024;

// Copies the stream into `out` from its start; the bytes copied, -1 when writing failed.
qint64 copyStream(QIODevice &in, QSaveFile &out, qint64 announced, const FetchProgress &progress)
{
    if (!in.isSequential())
        in.seek(0);
    QElapsedTimer since;
    since.start();
    qint64 total = 0;
    QByteArray block(kBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(block.data(), kBlock);
        if (n <= 0)
            break;
        if (out.write(block.constData(), n) != n)
            return -1;
        total += n;
        if (total > announced) // more than announced is as wrong as less: stop reading
            break;
        if (progress && since.elapsed() >= 100) {
            progress(total, announced);
            since.restart();
        }
    }
    if (progress)
        progress(total, announced);
    return total;
}

void warn(const ServerFile &file, const QString &text)
{
    if (file.warn)
        BenimMesaj(text, MsgDlgType::Warning, MsgDlgBtn::OK, MsgDlgBtn::OK);
}

} // namespace

QString safeBaseName(const QString &name)
{
    QString base = name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1).trimmed();
    for (const QChar c : base)
        if (c.category() == QChar::Other_Control)
            return {};
    if (base == QLatin1String(".") || base == QLatin1String(".."))
        return {};
    return base;
}

bool isKnownDocument(const QString &fileName)
{
    static const QStringList known{QStringLiteral("pdf"), QStringLiteral("xlsx"), QStringLiteral("xls"),
        QStringLiteral("csv"), QStringLiteral("txt"), QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("odt"),
        QStringLiteral("ods"), QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif")};
    return known.contains(QFileInfo(fileName).suffix().toLower());
}

SavedFile fetchServerFile(Connection &bagc, Via via, Report report, const ServerFile &file)
{
    SavedFile saved;
    const QString base = safeBaseName(file.name);
    if (base.isEmpty() || file.folder.isEmpty()) {
        saved.outcome = SavedFile::BadName;
        warn(file, QStringLiteral("Sunucunun gönderdiği dosyanın adı kullanılamıyor; dosya kaydedilmedi."));
        return saved;
    }
    saved.path = QDir(file.folder).filePath(base);
    const QString cannotWrite = QStringLiteral("Dosya kaydedilemedi:\r\n%1").arg(QDir::toNativeSeparators(saved.path));
    if (!QDir().mkpath(file.folder)) {
        saved.outcome = SavedFile::NotWritten;
        warn(file, cannotWrite);
        return saved;
    }

    bool incomplete = false, notWritten = false;
    const CallResult call = serverCall(bagc, via, report, [&](TServerMethods1Client &proxy) {
        qint64 announced = 0;
        QIODevice *stream = file.fetch(proxy, announced);
        if (!stream || announced <= 0) {
            incomplete = true;
            return;
        }
        // The temporary file lies beside the target and replaces it only when complete.
        QSaveFile out(saved.path);
        if (!out.open(QIODevice::WriteOnly)) {
            notWritten = true;
            return;
        }
        const qint64 copied = copyStream(*stream, out, announced, file.progress);
        if (copied < 0) {
            out.cancelWriting();
            notWritten = true;
        } else if (copied != announced) {
            out.cancelWriting();
            incomplete = true;
        } else if (!out.commit()) {
            notWritten = true;
        }
    });
    if (call.outcome == CallResult::NoConnection) {
        saved.outcome = SavedFile::NoConnection;
        return saved;
    }
    if (call.outcome == CallResult::Failed) {
        saved.outcome = SavedFile::CallFailed;
        return saved;
    }
    if (notWritten) {
        saved.outcome = SavedFile::NotWritten;
        warn(file, cannotWrite);
        return saved;
    }
    if (incomplete) {
        saved.outcome = SavedFile::Incomplete;
        warn(file, QStringLiteral("Dosya sunucudan eksik geldi ve kaydedilmedi.\r\nLütfen daha sonra tekrar deneyiniz."));
        return saved;
    }
    saved.outcome = SavedFile::Saved;
    if (file.open && isKnownDocument(saved.path))
        saved.opened = openDocument(saved.path);
    return saved;
}

} // namespace dovrek
