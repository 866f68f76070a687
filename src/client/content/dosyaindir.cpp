/*
 * Downloads the setup program into the downloads folder and runs it, with a dialog that shows the
 * progress. Yeni builds the dialog and fills in its message, and the first showEvent queues
 * Indir2. Indir2 makes a shared Transfer, starts the repaint timer and runs the download on a
 * worker through async. The worker writes only into the Transfer: atomics for the counters and the
 * mutex for the client. The Await continuation then reads the Transfer's error on the window's
 * side and either reports it and ends the process, or calls Calistir. The destructor marks the
 * Transfer cancelled and stops its client, so a worker that outlives the dialog ends early.
 */
#include "client/content/dosyaindir.h"

#include "client/config.h"
#include "client/version.h"
#include "platform/async.h"
#include "platform/folders.h"
#include "platform/message.h"
#include "platform/processexit.h"
#include "platform/web.h"
#include "rpc/httpclient.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QSaveFile>
#include <QVBoxLayout>

#include <sys/socket.h>

#include <atomic>
#include <mutex>

namespace dovrek {

namespace {

constexpr const char *kSetupPath = "/exe/DovrekSetup.exe";
constexpr const char *kChecksumPath = "/exe/DovrekSetup.exe.sha256";
// At most this many bytes of the checksum answer are looked at before trimming, so a long body is
// cut rather than copied whole; a 64-character digest needs far fewer.
constexpr qint64 kMaxChecksumAnswer = 4096;

// The request headers the download server sees. No compressed answer is asked for: the
// checksum is of the file's own bytes.
httplib::Headers requestHeaders()
{
    return {{"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,*/*;q=0.8"},
        {"Accept-Language", "en-US,tr-TR;q=0.8,tr;q=0.6,en;q=0.4"},
        {"User-Agent",
            "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/60.0.3112.32 Safari/537.36"}};
}

// Turns the transport error of a failed request into the message shown, in this order:
// certificateFailure's text when it gives one, then the connection message, else the library's own
// name for the error in parentheses.
QString transportText(httplib::Error error, const QString &caFile)
{
    if (const QString refused = certificateFailure(error, caFile); !refused.isEmpty())
        return refused;
    if (error == httplib::Error::Connection)
        return QStringLiteral("İndirme sunucusuna bağlanılamadı");
    return QStringLiteral("İndirme yarıda kaldı (%1)").arg(QString::fromStdString(httplib::to_string(error)));
}

} // namespace

// For example, 4,750,000 of 10,485,760 bytes gives 45.30 percent, 4.53 and 10.00; both sizes are
// divided by 1024 twice.
QString downloadProgressText(qint64 received, qint64 total)
{
    const QLocale locale;
    const auto number = [&locale](double v) {
        // QString::number always writes '.', so it is swapped for the locale's separator; no digit
        // grouping is added.
        return QString::number(v, 'f', 2).replace(QLatin1Char('.'), locale.decimalPoint());
    };
    // A total of zero or less shows 0 percent instead of dividing by zero.
    const double percent = total > 0 ? double(received) / double(total) * 100.0 : 0.0;
    return QStringLiteral("Bilgi: %") + number(percent) + QStringLiteral("  İndirilen: ") + number(double(received) / 1024 / 1024)
        + QLatin1Char('/') + number(double(total) / 1024 / 1024) + QStringLiteral(" Mb");
}

// What the worker and the window share; the window may be gone when the worker ends.
struct Tdosyaindir::Transfer {
    // Guards `client` only: the worker stores it there and the destructor reads it from there.
    std::mutex mutex;
    std::shared_ptr<httplib::Client> client; // stopped when the window goes first
    std::atomic<bool> cancelled{false};
    // Bytes written so far. The worker adds each chunk and the repaint timer reads the sum.
    std::atomic<qint64> received{0};
    std::atomic<qint64> total{0}; // 0 until the answer announced its length
    // Set on the window's side before the worker starts, then read by the worker and by the
    // continuation.
    QString target;
    QString error; // set by the worker; empty on success
};

// A fixed-size tool window. The message label takes the spare height, and a 58-pixel panel below
// it holds the progress text and a 0 to 100 bar with its own text hidden. The download host and
// authorities are read from the deployment config in the environment.
Tdosyaindir::Tdosyaindir(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dosyaindir"));
    setWindowTitle(QStringLiteral("Dosya İndir"));
    setWindowFlag(Qt::Tool);
    setFixedSize(543, 309);
    auto *layout = new QVBoxLayout(this);
    sLabel1 = new QLabel(this);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    sLabel1->setAlignment(Qt::AlignCenter);
    sLabel1->setWordWrap(true);
    QFont big = sLabel1->font();
    big.setPointSize(14);
    sLabel1->setFont(big);
    layout->addWidget(sLabel1, 1);
    auto *panel = new QWidget(this);
    panel->setFixedHeight(58);
    auto *bottom = new QVBoxLayout(panel);
    bottom->setContentsMargins(0, 0, 0, 0);
    bilgi = new QLabel(QStringLiteral("bilgi"), panel);
    bilgi->setObjectName(QStringLiteral("bilgi"));
    bottom->addWidget(bilgi);
    ProgressBar1 = new QProgressBar(panel);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    bottom->addWidget(ProgressBar1);
    layout->addWidget(panel);
    const DeploymentConfig config = DeploymentConfig::fromEnvironment();
    setDownloadHost(config.downloadHost, config.caFile);
    m_repaint.setInterval(50);
    connect(&m_repaint, &QTimer::timeout, this, &Tdosyaindir::showProgress);
}

// Before Indir2 there is nothing to stop. Setting cancelled first means a worker that has not yet
// stored its client returns at its locked check, and the socket-options hook shuts any socket
// opened later.
Tdosyaindir::~Tdosyaindir()
{
    // Closed before the end: the download stops, and nothing will be started.
    if (!m_transfer)
        return;
    m_transfer->cancelled = true;
    std::shared_ptr<httplib::Client> client;
    {
        // Copied under the lock, so the worker cannot be storing it at the same moment.
        std::lock_guard lock(m_transfer->mutex);
        client = m_transfer->client;
    }
    // Outside the lock: the client calls back into the transfer while it holds its own.
    if (client)
        client->stop();
}

// The dialog is parented to the owner, and the text names version `_y` next to this client's
// kClientVersion. basladi is false, so the first showing starts the download.
Tdosyaindir *Tdosyaindir::Yeni(QWidget *AOwner, int _y)
{
    auto *d = new Tdosyaindir(AOwner);
    d->sLabel1->setText(QStringLiteral("Dovrek Otomotiv B2B Programının\nYeni versiyonu indirilecektir\nLütfen Bekleyiniz...!\nVersion: ")
        + QString::number(_y) + QLatin1Char('-') + QString::number(kClientVersion));
    d->basladi = false;
    return d;
}

void Tdosyaindir::setDownloadHost(const QString &host, const QString &caFile)
{
    m_host = host.trimmed();
    m_caFile = caFile;
}

QString Tdosyaindir::address() const
{
    const QString base = m_host.contains(QLatin1String("://")) ? m_host : QStringLiteral("http://") + m_host;
    return base + QLatin1String(kSetupPath);
}

// singleShot with 0 puts Indir2 after the current event, so the window is on screen before the
// work starts.
void Tdosyaindir::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Once the window is up, so the user sees what happens; never a second time.
    if (!basladi)
        QTimer::singleShot(0, this, &Tdosyaindir::Indir2);
}

// Runs on the window's thread from the timer and reads the two atomics. For example, 5,242,880 of
// 10,485,760 bytes sets the bar to 50.
void Tdosyaindir::showProgress()
{
    if (!m_transfer)
        return;
    const qint64 total = m_transfer->total.load(), received = m_transfer->received.load();
    if (total <= 0)
        return; // an answer without a length shows no progress
    bilgi->setText(downloadProgressText(received, total));
    ProgressBar1->setValue(int(received * 100 / total));
}

// The Transfer is shared by m_transfer, the worker and the continuation, so it lives as long as
// the longest of them.
void Tdosyaindir::Indir2()
{
    if (basladi)
        return;
    basladi = true;
    auto transfer = std::make_shared<Transfer>();
    m_transfer = transfer;
    try {
        // GetDownloads throws FolderError when there is no downloads folder. The stored error
        // makes the worker return at once, so the message still comes through the same
        // continuation.
        transfer->target = QDir(GetDownloads()).filePath(QStringLiteral("DovrekSetup.exe"));
    } catch (const FolderError &) {
        transfer->error = QStringLiteral("İndirilenler klasörü bulunamadı");
    }
    m_repaint.start();
    // Copied into locals, so the worker captures values and never `this`.
    const QString host = m_host, caFile = m_caFile;
    async([transfer, host, caFile] {
        if (!transfer->error.isEmpty())
            return;
        // A null client means the host could not be turned into one, and the error names that
        // host.
        std::shared_ptr<httplib::Client> client = makeHttpClient(host, caFile);
        if (!client) {
            transfer->error = QStringLiteral("Geçersiz indirme adresi: %1").arg(host);
            return;
        }
        // stop() reaches only a socket that is open at that moment: one the client opens after the
        // window went is shut as it is made, so the request fails at once instead of waiting.
        // Weakly: the transfer holds the client, which holds this.
        client->set_socket_options([weak = std::weak_ptr<Transfer>(transfer)](socket_t sock) {
            if (const auto t = weak.lock(); t && t->cancelled)
                ::shutdown(sock, SHUT_RDWR);
        });
        {
            // The cancelled check and the store share the destructor's lock. Either the destructor
            // finds the client and stops it, or the worker finds cancelled set and returns.
            std::lock_guard lock(transfer->mutex);
            if (transfer->cancelled)
                return;
            transfer->client = client;
        }
        // 60 seconds for connecting and 60 for each read wait; redirects are followed for both
        // requests.
        client->set_connection_timeout(std::chrono::milliseconds(60000));
        client->set_read_timeout(std::chrono::milliseconds(60000));
        client->set_follow_location(true);
        const httplib::Headers headers = requestHeaders();

        // The checksum the server publishes beside the program.
        auto published = client->Get(kChecksumPath, headers);
        // If the checksum request fails in transport, the download ends before any file is
        // touched.
        if (!published) {
            transfer->error = transportText(published.error(), caFile);
            return;
        }
        // The body is trimmed and only its first 64 characters are kept and lower-cased, so a line
        // with the digest followed by a file name also passes.
        const QByteArray expected = QByteArray::fromStdString(published->body.substr(0, size_t(kMaxChecksumAnswer)))
                                        .trimmed().left(64).toLower();
        // fromHex skips characters that are not hex digits, so the round trip comes back equal
        // only when all 64 characters are hex.
        if (published->status != 200 || expected.size() != 64
            || QByteArray::fromHex(expected).toHex() != expected) {
            transfer->error = QStringLiteral("Kurulum dosyasının doğrulama bilgisi alınamadı (HTTP %1)").arg(published->status);
            return;
        }

        // Any earlier copy is removed before writing. QSaveFile writes to a temporary file and
        // gives it the target name only on commit.
        QFile::remove(transfer->target);
        QSaveFile out(transfer->target); // the file appears only when complete
        if (!out.open(QIODevice::WriteOnly)) {
            transfer->error = QStringLiteral("Kurulum dosyası yazılamadı: %1").arg(QDir::toNativeSeparators(transfer->target));
            return;
        }
        // The hash gets the same chunks as the file, so it is the digest of exactly the bytes
        // written.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        int status = 0;
        qint64 announced = -1;
        bool writeFailed = false;
        auto res = client->Get(
            kSetupPath, headers,
            [&](const httplib::Response &r) {
                status = r.status;
                if (status != 200)
                    return false;
                if (r.has_header("Content-Length")) {
                    bool ok = false;
                    announced = QByteArray::fromStdString(r.get_header_value("Content-Length")).toLongLong(&ok);
                    if (!ok)
                        announced = -1;
                }
                transfer->total.store(std::max<qint64>(announced, 0));
                return announced > 0;
            },
            [&](const char *data, size_t n) {
                // A short write returns false, which stops the body from being received.
                if (out.write(data, qint64(n)) != qint64(n)) {
                    writeFailed = true;
                    return false;
                }
                hash.addData(QByteArrayView(data, qsizetype(n)));
                transfer->received.fetch_add(qint64(n));
                return true;
            });
        // Read after the request has returned, when the worker is the only one writing it.
        const qint64 received = transfer->received.load();
        // The order matters because an aborted handler also makes `res` fail. A write failure, a
        // non-200 status or a missing length is the real cause and is named before the transport
        // error it produced. status stays 0 when no headers arrived, and then the transport error
        // is what the user is told. For example, 9,000,000 of 10,485,760 announced bytes is
        // reported as incomplete.
        if (writeFailed)
            transfer->error = QStringLiteral("Kurulum dosyası yazılamadı: %1").arg(QDir::toNativeSeparators(transfer->target));
        else if (status != 0 && status != 200)
            transfer->error = QStringLiteral("Sunucu kurulum dosyasını vermedi (HTTP %1)").arg(status);
        else if (status == 200 && announced <= 0)
            transfer->error = QStringLiteral("Sunucu kurulum dosyasının uzunluğunu bildirmedi");
        else if (!res)
            transfer->error = transportText(res.error(), caFile);
        else if (received != announced)
            transfer->error = QStringLiteral("Kurulum dosyası eksik indi (%1 / %2 bayt)").arg(received).arg(announced);
        else if (hash.result().toHex() != expected)
            transfer->error = QStringLiteral("İndirilen kurulum dosyası doğrulanamadı (SHA-256 tutmuyor)");
        // cancelWriting discards the temporary file, so a failed or unverified download leaves no
        // setup file behind.
        if (!transfer->error.isEmpty()) {
            out.cancelWriting();
            return;
        }
        // Only here does the verified file get its name.
        if (!out.commit()) {
            transfer->error = QStringLiteral("Kurulum dosyası yazılamadı: %1").arg(QDir::toNativeSeparators(transfer->target));
            return;
        }
        // Adds owner and user execute permission to what the file already has.
        QFile::setPermissions(transfer->target, QFile::permissions(transfer->target) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    })->Await(this, [this, transfer] {
        // Runs on the window's thread. The last showProgress draws the final counts, which the
        // stopped timer may have missed.
        m_repaint.stop();
        showProgress();
        if (!transfer->error.isEmpty()) {
            // The message is shown first, then finished carries the error, and the process ends
            // with code 0.
            BenimMesaj(QStringLiteral("Hata Oluştu !\r\nHata: ") + transfer->error, MsgDlgType::Error, MsgDlgBtn::OK, MsgDlgBtn::OK);
            emit finished(transfer->error);
            terminateProcess(0);
            reject(); // reached only when a test intercepted the exit
            return;
        }
        emit finished(QString());
        // Success leaves the rest to Calistir, which starts the setup and ends this process.
        Calistir(transfer->target);
    });
}

// Passes "/silent" to the setup. If it cannot be started, the user is told, and either way the
// process ends with code 0.
void Tdosyaindir::Calistir(const QString &s)
{
    if (!startProgram(s, {QStringLiteral("/silent")}))
        BenimMesaj(QStringLiteral("Hata Oluştu !\r\nHata: Kurulum programı başlatılamadı: ") + QDir::toNativeSeparators(s),
            MsgDlgType::Error, MsgDlgBtn::OK, MsgDlgBtn::OK);
    terminateProcess(0);
    reject(); // reached only when a test intercepted the exit
}

} // namespace dovrek
