#pragma once

#include <QDialog>
#include <QTimer>

#include <memory>

class QLabel;
class QProgressBar;

namespace dovrek {

class Connection;

// "Bilgi: %45,30  İndirilen: 4,53/10,00 Mb": the progress line of the setup download, with the
// regional decimal separator.
QString downloadProgressText(qint64 received, qint64 total);

// "Dosya İndir": downloads the setup program of the version the server announced into the
// downloads folder, on a worker, and starts it with "/silent" only when the answer was 200,
// complete (its announced length) and its SHA-256 is the one the server publishes beside it;
// then the program ends. Any failure is told and nothing is started; the program ends too, as
// the user is to start it again later. Closing the window before the end lets the sign-in go on,
// and then nothing is started either.
class Tdosyaindir final : public QDialog {
    Q_OBJECT

public:
    static Tdosyaindir *Yeni(QWidget *AOwner, int _y);
    ~Tdosyaindir() override;

    Connection *bag = nullptr;  // the sign-in's connection; not used here
    QLabel *sLabel1 = nullptr;
    QLabel *bilgi = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    bool basladi = false;

    // "host[:port]" or "https://host[:port]" of the download; the authorities for https.
    void setDownloadHost(const QString &host, const QString &caFile = {});
    QString address() const; // the setup program's address

    void Indir2();
    void Calistir(const QString &s);

signals:
    // The download has ended; `error` is empty when the program was started.
    void finished(const QString &error);

protected:
    void showEvent(QShowEvent *event) override;

private:
    explicit Tdosyaindir(QWidget *parent);
    void showProgress();

    struct Transfer;
    std::shared_ptr<Transfer> m_transfer;
    QString m_host;
    QString m_caFile;
    QTimer m_repaint;
};

} // namespace dovrek
