#pragma once

#include "rpc/servercall.h"
#include "wire/records.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace dovrek {

class Connection;
class TBusyIndicator;
class TZoomPictureBox;

// The opening advertisements, one at a time: title, picture with zoom, previous and next (also
// Left and Right), the position "3 / 5" and "Kapat". A click on a picture with an action closes
// the window accepted; the opener then carries out `arama`. Any key other than the arrows and the
// modifier keys closes it.
//
// Each advertisement is fetched and decoded by a job of its own on the window's clone of the
// connection. The job shares the clone, so closing the window while a picture loads frees nothing
// the job still uses; its late result is dropped with the window.
class Tacilisreklam final : public QDialog {
    Q_OBJECT

public:
    explicit Tacilisreklam(QWidget *parent = nullptr);

    // Prepares the window: its own clone of `_c`, its own copy of `_b`, the first advertisement.
    void Ac(const TSonucBilgisi &_b, Connection &_c);
    void REsimGoster(int i);

    void Button1Click();    // previous
    void Button2Click();    // next
    void Button1xxxClick(); // "Kapat"
    void cxImage1Click();

    bool loading() const { return m_loading; }
    QString position() const; // what Label2 shows

    QLabel *Label1, *Label2;
    TZoomPictureBox *cxImage1;
    QPushButton *Button1, *Button2, *Button1xxx;
    TBusyIndicator *gifstokara;

    TSonucBilgisi Bilgim;
    int sirasi = 1;  // the shown advertisement, from 1
    int adet = 0;    // how many there are, as the server last said
    QString arama;   // the shown advertisement's action text

    // One advertisement as its job brings it: the server's count, and the record when one came.
    struct Reklam {
        CallResult::Outcome outcome = CallResult::Failed;
        int adet = -1;
        bool received = false;
        QString baslik, arama;
        QImage picture, fitted; // null when the picture could not be read
    };
    // The work of one job (on a worker): the count and the advertisement at position _i (from 1),
    // its picture decoded (JPEG or PNG) and fitted to `room`. Errors are swallowed.
    static Reklam ResimVer(Connection &con, int _i, QSize room);

signals:
    // The end step of an advertisement's load has run.
    void advertisementLoaded();

protected:
    void keyPressEvent(QKeyEvent *event) override; // FormKeyDown

private:
    void loaded(const Reklam &r);
    void showPosition();

    std::shared_ptr<Connection> con;
    bool m_loading = false;
};

// The slideshow shown modally (exec) and its result. Tests answer it through the hook instead.
int showSlideshow(Tacilisreklam &window);
using SlideshowHook = std::function<int(Tacilisreklam &window)>;
// Installs the hook (empty for the real modal loop) and returns the one it replaces.
SlideshowHook setSlideshowHook(SlideshowHook hook);

} // namespace dovrek
