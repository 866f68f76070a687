/*
 * Implements the password change request form. Ac builds the dialog, gives it its own connection
 * clone, copies the caller's result info and reads the workstation id. It prefills the user and
 * company names, then CariGetir asks the server for the company card by that id and fills the
 * address, phone and tax fields. Gönder runs Kontrol, which walks kRequired in order and stops at
 * the first blank field with its warning. Only if every required field is filled does it call
 * SifreIstekGonder, which sends every field and reports the answer. Kapat rejects the dialog.
 */
#include "client/users/kullanicikayit.h"

#include "client/users/sendbuttons.h"
#include "platform/identity.h"
#include "platform/message.h"
#include "rpc/servercall.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrek {

// Each field entry is an object name looked up with findChild in Kontrol, so it must match a name
// given in the constructor. adres2, fax, vd, vn and kargoambar are not listed, so they may stay
// blank.
const Tkullanicikayit::Required Tkullanicikayit::kRequired[9] = {
    {"firmaadi", "Firma Adı boş olamaz !"},
    {"adres1", "Adres boş olamaz !"},
    {"ilce", "İlçe Adı boş olamaz !"},
    {"sehir", "Şehir Adı boş olamaz !"},
    {"telefon", "Telefon  boş olamaz !"},
    {"yetkili", "Yetkili  boş olamaz !"},
    {"kullaniciadi", "Kullanıcı  boş olamaz !"},
    {"sifre", "Şifre  boş olamaz !"},
    {"mail", "Mail  boş olamaz !"},
};

namespace {

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    l->setFont(f);
    return l;
}

} // namespace

Tkullanicikayit::Tkullanicikayit(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("kullanicikayit"));
    resize(705, 514);
    // The member pointer is taken by reference, so each call both creates the edit and stores it
    // in its field.
    const auto edit = [this](QLineEdit *&e, const char *name) {
        e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(200);
        return e;
    };
    // The row is built without a parent; addRow then takes it into the form layout.
    const auto pair = [](QLineEdit *a, QLineEdit *b) {
        auto *row = new QHBoxLayout;
        row->addWidget(a);
        row->addWidget(b);
        return row;
    };
    auto *column = new QVBoxLayout(this);
    lblid = new QLabel(this);
    lblid->setObjectName(QStringLiteral("lblid"));
    lblid->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(lblid);
    column->addWidget(heading(QStringLiteral("Firma Bilgileri"), this));
    auto *company = new QFormLayout;
    company->addRow(QStringLiteral("Firma Adı:"), edit(firmaadi, "firmaadi"));
    company->addRow(QStringLiteral("Adres:"), edit(adres1, "adres1"));
    company->addRow(QStringLiteral("Adres2:"), edit(adres2, "adres2"));
    company->addRow(QStringLiteral("İlçe/Şehir:"), pair(edit(ilce, "ilce"), edit(sehir, "sehir")));
    company->addRow(QStringLiteral("Telefon/Fax:"), pair(edit(telefon, "telefon"), edit(fax, "fax")));
    company->addRow(QStringLiteral("Vergi Dairesi / No:"), pair(edit(vd, "vd"), edit(vn, "vn")));
    company->addRow(QStringLiteral("Yetkili:"), edit(yetkili, "yetkili"));
    column->addLayout(company);
    column->addWidget(heading(QStringLiteral("Kullanıcı Bilgileri"), this));
    auto *user = new QFormLayout;
    user->addRow(QStringLiteral("Kullanıcı Adı:"), edit(kullaniciadi, "kullaniciadi"));
    user->addRow(QStringLiteral("Şifre:"), edit(sifre, "sifre"));
    sifre->setEchoMode(QLineEdit::Password); // typed where others may look on
    user->addRow(QStringLiteral("Mail:"), edit(mail, "mail"));
    user->addRow(QStringLiteral("Kargo Ambar:"), edit(kargoambar, "kargoambar"));
    column->addLayout(user);
    column->addStretch(1);
    column->addLayout(sendButtons(this, Button2, Button1));
    connect(Button2, &QPushButton::clicked, this, &Tkullanicikayit::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &Tkullanicikayit::Button1Click);
}

Tkullanicikayit::~Tkullanicikayit() = default;

Tkullanicikayit *Tkullanicikayit::Ac(QWidget *AOwner, const TSonucBilgisi &b, const Connection &c)
{
    // The unique_ptr deletes the form if the lookup fails, so a null return leaves no half-built
    // window behind.
    auto form = std::unique_ptr<Tkullanicikayit>(new Tkullanicikayit(AOwner));
    form->con = c.clone();
    form->Bilgim.Kopyala(b);
    form->_idsi = BilgisayarIDVer();
    form->lblid->setText(QStringLiteral("Bilgisayar ID: ") + form->_idsi);
    form->kullaniciadi->setText(b.ADI());
    form->firmaadi->setText(b.CariAdi());
    // This lookup runs synchronously before the caller gets the form.
    if (!form->CariGetir())
        return nullptr;
    form->setWindowTitle(QStringLiteral("Şifre Değiştirme İsteği"));
    return form.release();
}

bool Tkullanicikayit::CariGetir()
{
    // Without a connection the form opens with what it has; a server error keeps it closed.
    const CallResult call = serverCall(*con, Via::Main, Report::Errors, [this](TServerMethods1Client &proxy) {
        const TMobilCariBilgisi *card = proxy.MobilCariBilgisiGetir(0, _idsi);
        // A missing card leaves the fields blank but still counts as success.
        if (!card)
            return;
        adres1->setText(card->ADRES1());
        adres2->setText(card->ADRES2());
        ilce->setText(card->ILCE());
        sehir->setText(card->SEHIR());
        telefon->setText(card->TEL1());
        fax->setText(card->FAX1());
        vd->setText(card->VERGIDAIRESI());
        vn->setText(card->VERGINO());
    });
    // Only Failed keeps the form closed; any other outcome keeps whatever fields were filled.
    return call.outcome != CallResult::Failed;
}

bool Tkullanicikayit::Kontrol()
{
    for (const Required &r : kRequired) {
        auto *e = findChild<QLineEdit *>(QString::fromLatin1(r.field));
        // A name with no matching edit is skipped rather than treated as blank. Text made only of
        // whitespace counts as empty.
        if (!e || !e->text().trimmed().isEmpty())
            continue;
        // The field is selected and focused before the message box, so the cursor rests on the
        // missing field once the box closes.
        e->selectAll();
        e->setFocus();
        BenimMesaj(QString::fromUtf8(r.warning), MsgDlgType::Warning, MsgDlgBtn::OK, MsgDlgBtn::OK);
        return false;
    }
    return true;
}

bool Tkullanicikayit::SifreIstekGonder()
{
    qint32 answer = 0;
    // The lambda captures by reference, so answer stays 0 unless the proxy call actually ran.
    const CallResult call = serverCall(*con, Via::Main, Report::Errors, [&](TServerMethods1Client &proxy) {
        answer = proxy.MailGonserCari(_idsi, QStringLiteral("Şifre Değiştirme İsteği"), firmaadi->text(), adres1->text(),
            adres2->text(), ilce->text(), sehir->text(), telefon->text(), fax->text(), vd->text(), vn->text(),
            yetkili->text(), kullaniciadi->text(), sifre->text(), mail->text(), kargoambar->text());
    });
    // Success needs both a completed call and a positive answer. For example, answer 0 with Done
    // shows the retry message below, while any other outcome shows nothing here.
    if (call.outcome == CallResult::Done && answer > 0) {
        BenimMesaj(QStringLiteral("İsteğiniz Gönderildi!"), MsgDlgType::Information, MsgDlgBtn::OK, MsgDlgBtn::OK);
        return true;
    }
    if (call.outcome == CallResult::Done) // the server took nothing
        BenimMesaj(QStringLiteral("İsteğiniz gönderilemedi.\r\nLütfen tekrar deneyiniz."), MsgDlgType::Error, MsgDlgBtn::OK,
            MsgDlgBtn::OK);
    return false;
}

void Tkullanicikayit::Button2Click()
{
    // The send result is not used; the form stays open either way.
    if (Kontrol())
        SifreIstekGonder();
}

} // namespace dovrek
