/*
 * Answers the two setup-download paths with either the configured file or its SHA-256 checksum
 * text, and reports every other path as not handled. The checksum is cached in one process-wide
 * entry, keyed by absolute path, size and modification time, and a mutex guards it. The file is
 * hashed outside the lock, so two callers racing on a changed file may both hash it and the later
 * one wins.
 */
#include "setupdownload.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace dovrek::server {

namespace {

PageAnswer notFound()
{
    PageAnswer a;
    // Returned both when the file is absent and when the request is not a GET, so a wrong method
    // also gets 404.
    a.status = 404;
    a.contentType = "text/plain; charset=utf-8";
    a.body = "Kurulum dosyası bulunamadı\n";
    return a;
}

} // namespace

QByteArray setupChecksum(const QString &setupFile)
{
    // A setup program of tens of megabytes is hashed once, not at every client's update.
    struct Cached {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        QByteArray hex;
    };
    static std::mutex mutex;
    static Cached cached;
    const QFileInfo info(setupFile);
    if (!info.isFile())
        return {};
    {
        std::lock_guard lock(mutex);
        // A change in any of path, size or modification time misses the cache; only one file's
        // result is kept.
        if (cached.path == info.absoluteFilePath() && cached.size == info.size() && cached.modified == info.lastModified())
            return cached.hex;
    }
    QFile f(setupFile);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A failed open or read returns empty and leaves the old cache entry in place, so the next
    // call tries again.
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return {};
    const QByteArray hex = hash.result().toHex();
    std::lock_guard lock(mutex);
    cached = Cached{info.absoluteFilePath(), info.size(), info.lastModified(), hex};
    return hex;
}

bool answerSetupDownload(const QString &setupFile, const PageRequest &request, PageAnswer *answer)
{
    QString path = request.path;
    // Strips one slash at a time while two lead, so "//exe/..." and "///exe/..." both match.
    while (path.startsWith(QStringLiteral("//")))
        path.remove(0, 1);
    const bool program = path == QLatin1String(kSetupPath);
    const bool checksum = path == QLatin1String(kSetupChecksumPath);
    if (!program && !checksum)
        return false;
    if (request.method != "GET" || setupFile.isEmpty() || !QFileInfo(setupFile).isFile()) {
        *answer = notFound();
        return true;
    }
    PageAnswer a;
    if (checksum) {
        const QByteArray hex = setupChecksum(setupFile);
        if (hex.isEmpty()) {
            *answer = notFound();
            return true;
        }
        a.contentType = "text/plain; charset=utf-8";
        // Two spaces between hash and name, as the sha256sum tool writes its lines.
        a.body = hex + "  DovrekSetup.exe\n";
    } else {
        a.contentType = "application/octet-stream";
        // Only the path is set; sending the file's bytes is left to the code that reads
        // PageAnswer.file.
        a.file = setupFile;
        a.headers.emplace_back("Content-Disposition", "attachment; filename=\"DovrekSetup.exe\"");
    }
    *answer = std::move(a);
    return true;
}

} // namespace dovrek::server
