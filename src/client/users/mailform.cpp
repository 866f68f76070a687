/*
 * Implements the free mail dialog. Button2Click validates subject and text with Kontrol, sets
 * m_sending and runs MailGonder on a worker with copies of the connection pointer, workstation id,
 * subject and encoded text. The continuation runs on this dialog: it shows the result, clears
 * m_sending and emits sent. While m_sending is set, Button1Click, closeEvent and reject each
 * refuse to close the window, and a repeated click is ignored. konuText turns the memo into the
 * comma text the server receives.
 */
#include "client/users/mailform.h"

#include "platform/async.h"
#include "client/users/sendbuttons.h"
#include "platform/identity.h"
#include "platform/message.h"
#include "rpc/servercall.h"
#include "wire/commatext.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace dovrek {

namespace {

// MailGonder on the worker: the card by the workstation identity, then the mail. True on
// failure. The password is never sent, whatever the card holds.
bool MailGonder(Connection &con, const QString &idsi, const QString &baslik, const QString &konu)
{
    bool taken = false;
    const CallResult call = serverCall(con, Via::Main, Report::ConnectionOnly, [&](TServerMethods1Client &proxy) {
        const TMobilCariBilgisi *card = proxy.MobilCariBilgisiGetir(0, idsi);
        if (!card)
            return;
        // The mail goes through a second client on the same connection. The user name is followed
        // by an empty string where the password would go, and the mail address by another empty
        // string.
        const TMobilCariBilgisi c = *card;
        TServerMethods1Client second(proxy.connection());
        const qint32 answer = second.MailGonserCariNormal(idsi, baslik, c.CARIADI(), c.ADRES1(), c.ADRES2(), c.ILCE(), c.SEHIR(),
            c.TEL1(), c.FAX1(), c.VERGIDAIRESI(), c.VERGINO(), c.YETKILI(), c.KULLANICIADI(), QString(), c.MAIL(), QString(), konu);
        taken = answer > 0;
    });
    // Returns true when call converts to false or the answer is not positive. For example, a
    // completed call answering 0 still counts as a failure.
    return !call || !taken;
}

} // namespace

QString Tmailform::konuText(const QString &memo)
{
    QStringList lines = memo.split(QLatin1Char('\n'));
    // For example, "a\nb\n" splits into a, b and an empty last entry, which is dropped to give two
    // lines. An empty memo keeps its single empty line.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast(); // a final line break starts no line of its own
    return encodeCommaText(lines);
}

Tmailform::Tmailform(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("mailform"));
    setWindowTitle(QStringLiteral("Mail Gönder"));
    resize(671, 451);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Konu:"), this), 0, 0);
    baslik = new QLineEdit(this);
    baslik->setObjectName(QStringLiteral("baslik"));
    baslik->setMaxLength(200);
    grid->addWidget(baslik, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Mail:"), this), 1, 0, Qt::AlignTop);
    konu = new QPlainTextEdit(this);
    konu->setObjectName(QStringLiteral("konu"));
    konu->setLineWrapMode(QPlainTextEdit::NoWrap);
    konu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    konu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->addWidget(konu, 1, 1);
    grid->setRowStretch(1, 1);
    grid->addLayout(sendButtons(this, Button2, Button1), 2, 0, 1, 2);
    connect(Button2, &QPushButton::clicked, this, &Tmailform::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &Tmailform::Button1Click);
    baslik->setFocus();
}

Tmailform::~Tmailform() = default;

Tmailform *Tmailform::Ac(QWidget *AOwner, const TSonucBilgisi &b, const Connection &c)
{
    auto *f = new Tmailform(AOwner);
    f->con = std::shared_ptr<Connection>(c.clone());
    f->Bilgim.Kopyala(b);
    return f;
}

bool Tmailform::Kontrol()
{
    if (baslik->text().trimmed().isEmpty()) {
        baslik->selectAll();
        baslik->setFocus();
        BenimMesaj(QStringLiteral("Lütfen Başlık Giriniz !"), MsgDlgType::Warning, MsgDlgBtn::OK, MsgDlgBtn::OK);
        return false;
    }
    if (konu->toPlainText().trimmed().isEmpty()) {
        konu->selectAll();
        konu->setFocus();
        BenimMesaj(QStringLiteral("Lütfen Konu Giriniz !"), MsgDlgType::Warning, MsgDlgBtn::OK, MsgDlgBtn::OK);
        return false;
    }
    return true;
}

void Tmailform::Button2Click()
{
    // m_sending blocks a second send while the first runs, even if a click arrives before the
    // button is disabled.
    if (m_sending || !Kontrol())
        return;
    m_sending = true;
    Button2->setEnabled(false);
    struct Job {
        // hata starts true, so a worker that ends without writing it counts as a failure.
        bool hata = true;
    };
    auto job = std::make_shared<Job>();
    // The worker holds what it uses: the clone, and copies of the texts.
    async([job, con = con, idsi = BilgisayarIDVer(), subject = baslik->text(), text = konuText(konu->toPlainText())] {
        // The worker writes only into the shared Job, never into the dialog.
        job->hata = MailGonder(*con, idsi, subject, text);
    })->Await(this, [this, job] {
        if (job->hata)
            BenimMesaj(QStringLiteral("Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !"), MsgDlgType::Error, MsgDlgBtn::OK, MsgDlgBtn::OK);
        else
            BenimMesaj(QStringLiteral("Mail Gönderildi !"), MsgDlgType::Information, MsgDlgBtn::OK, MsgDlgBtn::OK);
        // m_sending is cleared before emit, so a slot connected to sent sees the dialog idle and
        // may close it.
        m_sending = false;
        Button2->setEnabled(true);
        emit sent(job->hata);
    });
}

void Tmailform::Button1Click()
{
    if (!m_sending)
        accept();
}

void Tmailform::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open until the continuation clears m_sending.
    if (m_sending)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void Tmailform::reject()
{
    // This covers Escape and the other reject paths, which do not pass through closeEvent.
    if (!m_sending)
        QDialog::reject();
}

} // namespace dovrek
