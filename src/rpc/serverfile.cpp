/*
 * Saves a file sent by the server into a folder, either from one stream that the proxy returns
 * whole or, with `streamed`, block by block as it arrives. Both ways first check the name and
 * folder, run the transfer inside serverCall, and write into a QSaveFile beside the target. The
 * lambdas record each problem in flags, because serverCall only reports whether the work ended.
 * Once serverCall returns, the flags are turned into a SavedFile outcome and one warning. Only a
 * complete transfer is committed, and only then can the file be opened.
 */
#include "rpc/serverfile.h"

#include "platform/message.h"
#include "platform/web.h"
#include "wire/wireerror.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

namespace dovrek {

namespace {

// Size of each block that is read and written.
constexpr qint64 kBlock = 64 * 1024;

// Copies the stream into `out` from its start; the bytes copied, -1 when writing failed.
qint64 copyStream(QIODevice &in, QSaveFile &out, qint64 announced, const FetchProgress &progress, int intervalMs)
{
    // A random-access stream is rewound so that it is copied whole wherever its position was left;
    // a sequential one is read from where it stands.
    if (!in.isSequential())
        in.seek(0);
    QElapsedTimer since;
    since.start();
    qint64 total = 0;
    // The buffer is left uninitialised because read() overwrites the bytes that are used.
    QByteArray block(kBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(block.data(), kBlock);
        // Zero means the end and negative means a read error; either ends the copy, and the caller
        // sees the shortfall through the returned total.
        if (n <= 0)
            break;
        if (out.write(block.constData(), n) != n)
            return -1;
        total += n;
        // The returned total then differs from announced and the caller rejects the file:
        // announced 100000 with two full blocks gives 131072.
        if (total > announced) // more than announced is as wrong as less: stop reading
            break;
        // Reports at most once per intervalMs, which keeps the callback's cost bounded on fast
        // streams.
        if (progress && since.elapsed() >= intervalMs) {
            progress(total, announced);
            since.restart();
        }
    }
    // A last report so the final count is always seen, even when the copy took less than one
    // interval.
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
    // Keeps what follows the last "/" and then the last "\", trimmed: "a/b\\c.pdf " becomes
    // "c.pdf", so the name cannot point outside the folder.
    QString base = name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1).trimmed();
    // A name with any control character is rejected outright rather than cleaned.
    for (const QChar c : base)
        if (c.category() == QChar::Other_Control)
            return {};
    if (base == QLatin1String(".") || base == QLatin1String(".."))
        return {};
    return base;
}

QString freeFileName(const QString &folder, const QString &base)
{
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(base)))
        return base;
    // The suffix is only the part after the last dot: "rapor.tar.gz" becomes "rapor.tar (2).gz". A
    // name with no base (".bashrc") or no suffix ("README") gets the number at its end: ".bashrc
    // (2)".
    const QFileInfo info(base);
    const QString stem = info.completeBaseName().isEmpty() ? base : info.completeBaseName();
    const QString suffix = info.completeBaseName().isEmpty() || info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // Counts up from 2 until a name is free; the first name was already found taken.
    for (int i = 2;; ++i) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(i).arg(suffix);
        if (!QFileInfo::exists(dir.filePath(candidate)))
            return candidate;
    }
}

bool isKnownDocument(const QString &fileName)
{
    static const QStringList known{QStringLiteral("pdf"), QStringLiteral("xlsx"), QStringLiteral("xls"),
        QStringLiteral("csv"), QStringLiteral("txt"), QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("odt"),
        QStringLiteral("ods"), QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif")};
    // The suffix is lower-cased, so "RAPOR.PDF" matches; a name with no suffix never does.
    return known.contains(QFileInfo(fileName).suffix().toLower());
}

namespace {

// The target of a name in the folder, asking whether an existing file may be replaced.
QString targetPath(const ServerFile &file, const QString &base)
{
    QDir dir(file.folder);
    // Only an existing file combined with a set callback that answers false leads to a free name;
    // if the callback is unset, the file is replaced.
    if (file.replaceExisting && QFileInfo::exists(dir.filePath(base)) && !file.replaceExisting(dir.filePath(base)))
        return dir.filePath(freeFileName(file.folder, base));
    return dir.filePath(base);
}

// Declared ahead so fetchServerFile can pass streamed transfers to it; it is defined below, in the
// same anonymous namespace.
SavedFile fetchStreamed(Connection &bagc, Via via, Report report, const ServerFile &file);

} // namespace

SavedFile fetchServerFile(Connection &bagc, Via via, Report report, const ServerFile &file)
{
    // With a streamed fetch, the name may only come with the answer, so every check is left to
    // fetchStreamed.
    if (file.streamed)
        return fetchStreamed(bagc, via, report, file);
    SavedFile saved;
    const QString base = safeBaseName(file.name);
    // Checked before connecting, so a bad name costs no server call.
    if (base.isEmpty() || file.folder.isEmpty()) {
        saved.outcome = SavedFile::BadName;
        warn(file, QStringLiteral("Sunucunun gönderdiği dosyanın adı kullanılamıyor; dosya kaydedilmedi."));
        return saved;
    }
    // Chosen before the call so the "cannot write" text can name the path.
    saved.path = targetPath(file, base);
    const QString cannotWrite = QStringLiteral("Dosya kaydedilemedi:\r\n%1").arg(QDir::toNativeSeparators(saved.path));
    if (!QDir().mkpath(file.folder)) {
        saved.outcome = SavedFile::NotWritten;
        warn(file, cannotWrite);
        return saved;
    }

    // The work lambda returns nothing, so it sets these flags and they are read after serverCall
    // returns.
    bool incomplete = false, notWritten = false;
    const CallResult call = serverCall(bagc, via, report, [&](TServerMethods1Client &proxy) {
        qint64 announced = 0;
        QIODevice *stream = file.fetch(proxy, announced);
        // With a zero or negative announced length nothing is created, and the existing target is
        // left untouched.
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
        const qint64 copied = copyStream(*stream, out, announced, file.progress, file.progressIntervalMs);
        if (copied < 0) {
            // Cancelling discards the temporary file, so an earlier file of this name survives.
            out.cancelWriting();
            notWritten = true;
        } else if (copied != announced) {
            out.cancelWriting();
            incomplete = true;
        } else if (!out.commit()) {
            notWritten = true;
        }
    });
    // These outcomes were already told by serverCall as the Report says; adding a warning here
    // would tell them twice.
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
    // Opening is attempted only after a successful commit, and its result is returned rather than
    // shown.
    if (file.open && isKnownDocument(saved.path))
        saved.opened = openDocument(saved.path);
    return saved;
}

namespace {

SavedFile fetchStreamed(Connection &bagc, Via via, Report report, const ServerFile &file)
{
    SavedFile saved;
    // Only the folder can be checked before the call; the name arrives in `head`.
    if (file.folder.isEmpty() || !QDir().mkpath(file.folder)) {
        saved.outcome = SavedFile::NotWritten;
        warn(file, QStringLiteral("Dosya kaydedilemedi:\r\n%1").arg(QDir::toNativeSeparators(file.folder)));
        return saved;
    }
    // stopped marks a transfer that head or bytes refused, as opposed to one the connection broke.
    bool badName = false, incomplete = false, notWritten = false, stopped = false;
    const CallResult call = serverCall(bagc, via, report, [&](TServerMethods1Client &proxy) {
        std::unique_ptr<QSaveFile> out;
        qint64 announced = 0, total = 0;
        QElapsedTimer since;
        const auto head = [&](qint64 size, const QString &adi, qint64 streamLength) {
            // A name set by the caller takes precedence over the one the server announces.
            const QString base = safeBaseName(file.name.isEmpty() ? adi : file.name);
            // Set first, so every early `return false` below counts as a stop of ours; it is
            // cleared only after the file is open.
            stopped = true;
            if (base.isEmpty()) {
                badName = true;
                return false;
            }
            // The announced size must equal the stream's length: size 500 with a stream of 480
            // stops before anything is written.
            if (size <= 0 || size != streamLength) {
                incomplete = true;
                return false;
            }
            saved.path = targetPath(file, base);
            // The temporary file lies beside the target and replaces it only when complete.
            out = std::make_unique<QSaveFile>(saved.path);
            if (!out->open(QIODevice::WriteOnly)) {
                notWritten = true;
                return false;
            }
            stopped = false;
            announced = size;
            since.start();
            if (file.progress)
                file.progress(0, announced);
            return true;
        };
        const auto bytes = [&](const char *data, size_t n) {
            if (out->write(data, qint64(n)) != qint64(n)) {
                // Both flags are set, so the ConnectionError that may follow is swallowed and the
                // result is reported as a write failure.
                notWritten = stopped = true;
                return false;
            }
            total += qint64(n);
            if (file.progress && since.elapsed() >= file.progressIntervalMs) {
                file.progress(total, announced);
                since.restart();
            }
            return true;
        };
        try {
            file.streamed(proxy, head, bytes);
        } catch (const ConnectionError &) {
            // The partial temporary file is discarded on every exception, so it never replaces the
            // target.
            if (out)
                out->cancelWriting();
            // Any other ConnectionError is a real failure and goes to serverCall to be reported.
            if (stopped) // we stopped it ourselves, and say why below
                return;
            throw;
        } catch (...) {
            if (out)
                out->cancelWriting();
            throw;
        }
        if (file.progress)
            file.progress(total, announced);
        // Catches a transfer that ended early without an error: announced 1000 with 900 received
        // is incomplete.
        if (total != announced) {
            out->cancelWriting();
            incomplete = true;
        } else if (!out->commit()) {
            notWritten = true;
        }
    });
    if (call.outcome != CallResult::Done) {
        saved.outcome = call.outcome == CallResult::NoConnection ? SavedFile::NoConnection : SavedFile::CallFailed;
        return saved;
    }
    // Only one warning is given, in this order of priority: name, write, size.
    if (badName) {
        saved.outcome = SavedFile::BadName;
        warn(file, QStringLiteral("Sunucunun gönderdiği dosyanın adı kullanılamıyor; dosya kaydedilmedi."));
    } else if (notWritten) {
        saved.outcome = SavedFile::NotWritten;
        warn(file, QStringLiteral("Dosya kaydedilemedi:\r\n%1").arg(QDir::toNativeSeparators(saved.path)));
    } else if (incomplete) {
        saved.outcome = SavedFile::Incomplete;
        warn(file, QStringLiteral("Dosya sunucudan eksik geldi ve kaydedilmedi.\r\nLütfen daha sonra tekrar deneyiniz."));
    } else {
        saved.outcome = SavedFile::Saved;
        if (file.open && isKnownDocument(saved.path))
            saved.opened = openDocument(saved.path);
    }
    return saved;
}

} // namespace

} // namespace dovrek
