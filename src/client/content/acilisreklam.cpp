/*
 * A modal dialog that pages through the server's opening advertisements. Ac gives the window its
 * own clone of the connection and loads position 1. Each load is a worker job that runs the static
 * ResimVer and fills a shared Reklam. Await then hands that Reklam to loaded on the UI thread,
 * which updates the count, the title, the picture and the position text. While a load runs,
 * m_loading and the disabled buttons stop any further navigation. showSlideshow runs the dialog
 * through the installed hook, or through exec when no hook is installed.
 */
#include "client/content/acilisreklam.h"

#include "data/hextext.h"
#include "platform/async.h"
#include "platform/message.h"
#include "widgets/gifresim.h"
#include "widgets/picturedecoder.h"
#include "widgets/zoompicturebox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace dovrek {

namespace {
// A function-local static, so the hook exists on first use and starts empty.
SlideshowHook &hook()
{
    static SlideshowHook h;
    return h;
}
} // namespace

int showSlideshow(Tacilisreklam &window) { return hook() ? hook()(window) : window.exec(); }

// Swapping installs the new hook and hands back the old one, so a caller can restore it
// afterwards.
SlideshowHook setSlideshowHook(SlideshowHook h)
{
    std::swap(hook(), h);
    return h;
}

Tacilisreklam::Tacilisreklam(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("acilisreklam"));
    setWindowTitle(QStringLiteral("Dovrek Otomotiv"));
    resize(606, 480);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(3, 0, 3, 0);
    column->setSpacing(0);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setContentsMargins(0, 10, 0, 10);
    QFont title = Label1->font();
    title.setPixelSize(16);
    title.setBold(true);
    Label1->setFont(title);
    column->addWidget(Label1);

    cxImage1 = new TZoomPictureBox(this);
    cxImage1->setObjectName(QStringLiteral("cxImage1"));
    cxImage1->setMinimumSize(600, 400);
    connect(cxImage1, &TZoomPictureBox::clicked, this, &Tacilisreklam::cxImage1Click);
    column->addWidget(cxImage1, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel1"));
    bottom->setFixedHeight(41);
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(4, 4, 4, 4);
    Button1 = new QPushButton(style()->standardIcon(QStyle::SP_ArrowLeft), QString(), bottom);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setToolTip(QStringLiteral("Önceki"));
    Button2 = new QPushButton(style()->standardIcon(QStyle::SP_ArrowRight), QString(), bottom);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setToolTip(QStringLiteral("Sonraki"));
    gifstokara = new TBusyIndicator(bottom);
    gifstokara->setObjectName(QStringLiteral("gifstokara"));
    gifstokara->hide();
    Label2 = new QLabel(bottom);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    Button1xxx = new QPushButton(QStringLiteral("Kapat"), bottom);
    Button1xxx->setObjectName(QStringLiteral("Button1xxx"));
    row->addWidget(Button1);
    row->addWidget(Button2);
    row->addWidget(gifstokara);
    row->addWidget(Label2, 1);
    row->addWidget(Button1xxx);
    column->addWidget(bottom);

    connect(Button1, &QPushButton::clicked, this, &Tacilisreklam::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tacilisreklam::Button2Click);
    connect(Button1xxx, &QPushButton::clicked, this, &Tacilisreklam::Button1xxxClick);

    // Every key reaches the window itself (the key preview): no control takes the focus.
    for (QWidget *w : findChildren<QWidget *>())
        w->setFocusPolicy(Qt::NoFocus);
    // Only the dialog takes the focus, so keyPressEvent sees the arrows and the closing keys.
    setFocusPolicy(Qt::StrongFocus);
}

void Tacilisreklam::Ac(const TSonucBilgisi &_b, Connection &_c)
{
    // The clone is shared with every load job, so a job can still use it after the window has
    // gone.
    con = std::shared_ptr<Connection>(_c.clone());
    Bilgim = _b;
    // Position 1 is the first advertisement. The server index passed in ResimVer is this value
    // minus 1.
    sirasi = 1;
    // Laid out before the first picture is fitted to the room it will have.
    layout()->activate();
    REsimGoster(1);
}

// For example, sirasi 3 and adet 5 give "3 / 5", and adet 0 gives "0 / 0".
QString Tacilisreklam::position() const
{
    // After the list shrank to nothing there is no position to show.
    return QStringLiteral("%1 / %2").arg(adet > 0 ? sirasi : 0).arg(adet);
}

void Tacilisreklam::showPosition() { Label2->setText(position()); }

Tacilisreklam::Reklam Tacilisreklam::ResimVer(Connection &con, int _i, QSize room)
{
    Reklam r;
    // Report::Nothing keeps the call silent here. Only its outcome is passed on, and loaded
    // decides what to tell the user.
    r.outcome = serverCall(con, Via::Main, Report::Nothing, [&](TServerMethods1Client &proxy) {
        // The count is read before the record, so loaded can update adet even when no record comes
        // back.
        r.adet = proxy.AcilisReklamAdet();
        const TAcilisEkran *e = proxy.AcilisREklamVer(_i - 1);
        // No record leaves received false, and loaded then keeps the advertisement shown before.
        if (!e)
            return;
        r.received = true;
        r.baslik = e->Baslik();
        r.arama = e->Arama();
        // A picture that cannot be decoded still leaves received true, so the action text is taken
        // but the picture and title are not.
        const DecodedPicture p = decodePicture(ResimVer1(e->Resim()));
        if (!p.ok())
            return;
        r.picture = p.image;
        r.fitted = TZoomPictureBox::fitted(p.image, room);
    }).outcome;
    return r;
}

void Tacilisreklam::REsimGoster(int i)
{
    // The buttons are disabled and m_loading is set together, and loaded clears both.
    m_loading = true;
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    gifstokara->show();
    gifstokara->setAnimate(true);
    // The job writes the result and the completion reads it. Sharing it keeps it alive for both.
    auto result = std::make_shared<Reklam>();
    // The room is measured on the UI thread before the job starts, so the worker never touches the
    // widget.
    const QSize room = cxImage1->viewSize();
    // The job captures the connection pointer by value rather than through this.
    async([c = con, i, room, result] { *result = ResimVer(*c, i, room); })->Await(this, [this, result] { loaded(*result); });
}

void Tacilisreklam::loaded(const Reklam &r)
{
    m_loading = false;
    Button1->setEnabled(true);
    Button2->setEnabled(true);
    gifstokara->setAnimate(false);
    gifstokara->hide();
    // Only a missing connection is reported. Any other failure passes without a message.
    if (r.outcome == CallResult::NoConnection)
        BenimMesaj(kBaglantiKurulamiyor, MsgDlgType::Error, MsgDlgBtn::OK, MsgDlgBtn::OK);
    // An adet of -1 means the count never arrived, so the last known count stays.
    if (r.adet >= 0)
        adet = r.adet;
    if (r.received) {
        arama = r.arama; // even when its picture cannot be shown
        // The title and the picture change together, so a failed picture leaves the previous title
        // and picture in place.
        if (!r.picture.isNull()) {
            Label1->setText(r.baslik);
            cxImage1->setPicture(r.picture, r.fitted);
        }
    }
    // Advertisements taken off meanwhile: the last one still there is shown instead.
    if (adet > 0 && sirasi > adet) {
        sirasi = adet;
        // For example, sirasi 5 when the server now counts 3 sets sirasi to 3 and reloads. That
        // load runs loaded again.
        REsimGoster(sirasi);
    }
    showPosition();
    emit advertisementLoaded();
}

void Tacilisreklam::Button1Click()
{
    // At the first advertisement, or while a load runs, nothing happens.
    if (m_loading || sirasi <= 1)
        return;
    --sirasi;
    REsimGoster(sirasi);
    showPosition();
}

void Tacilisreklam::Button2Click()
{
    // With adet 0 the check sirasi >= adet holds, so next does nothing before any count arrives.
    if (m_loading || sirasi >= adet)
        return;
    ++sirasi;
    REsimGoster(sirasi);
    showPosition();
}

void Tacilisreklam::Button1xxxClick() { reject(); }

// A picture with a blank action closes the window rejected. Any other action closes it accepted,
// for the opener to carry out.
void Tacilisreklam::cxImage1Click() { done(arama.trimmed().isEmpty() ? QDialog::Rejected : QDialog::Accepted); }

void Tacilisreklam::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        Button1Click();
        return;
    case Qt::Key_Right:
        Button2Click();
        return;
    // A modifier pressed on its own is the start of something else, not a wish to close.
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return;
    default:
        // Every other key closes the window rejected.
        reject();
    }
}

} // namespace dovrek
