#include "methods.h"

#include "appserver/mail/outbox.h"
#include "appserver/service.h"
#include "wire/commatext.h"

#include <QDateTime>

namespace dovrek::server {

namespace {

constexpr int kMaxField = 500;      // characters of one form field
constexpr int kMaxText = 20000;     // characters of a free mail's text

// What stands in a mail for the password a user typed: the distributor sets a password with
// the server's own tool and tells the user; a password never travels in a mail.
const QString kNoPasswordInMail = QStringLiteral("(güvenlik gereği postada yer almaz)");

// The sixteen strings both mail methods start with, bounded.
struct FormFields {
    QString idsi, baslik, firmaadi, adres1, adres2, ilce, sehir, telefon, fax, vd, vn, yetkili, kullaniciadi, sifre, mail,
        kargoambar;
};

FormFields readForm(MethodCall &call)
{
    FormFields f;
    QString *all[] = {&f.idsi, &f.baslik, &f.firmaadi, &f.adres1, &f.adres2, &f.ilce, &f.sehir, &f.telefon, &f.fax, &f.vd,
        &f.vn, &f.yetkili, &f.kullaniciadi, &f.sifre, &f.mail, &f.kargoambar};
    for (int i = 0; i < int(std::size(all)); ++i) {
        *all[i] = call.string(i);
        if (all[i]->size() > kMaxField)
            throw MethodError(QStringLiteral("Formdaki bir alan çok uzun (en çok %1 karakter).").arg(kMaxField));
    }
    return f;
}

// The form's fields as the distributor reads them, with who asked as the session proves it.
std::vector<std::pair<QString, QString>> formLines(const FormFields &f, const Caller &caller)
{
    return {{QStringLiteral("Oturum"), QStringLiteral("%1 (kullanıcı %2)").arg(caller.name).arg(caller.user)},
        {QStringLiteral("Bilgisayar ID"), caller.workstation},
        {QStringLiteral("Bildirilen bilgisayar ID"), f.idsi},
        {QStringLiteral("Firma Adı"), f.firmaadi},
        {QStringLiteral("Adres"), f.adres1},
        {QStringLiteral("Adres2"), f.adres2},
        {QStringLiteral("İlçe"), f.ilce},
        {QStringLiteral("Şehir"), f.sehir},
        {QStringLiteral("Telefon"), f.telefon},
        {QStringLiteral("Fax"), f.fax},
        {QStringLiteral("Vergi Dairesi"), f.vd},
        {QStringLiteral("Vergi No"), f.vn},
        {QStringLiteral("Yetkili"), f.yetkili},
        {QStringLiteral("Kullanıcı Adı"), f.kullaniciadi},
        {QStringLiteral("Şifre"), f.sifre.isEmpty() ? QString() : kNoPasswordInMail},
        {QStringLiteral("Mail"), f.mail},
        {QStringLiteral("Kargo Ambar"), f.kargoambar}};
}

qint32 queue(MethodCall &call, const OutgoingMail &mail)
{
    Transaction t(call.db);
    const qint64 mailno = enqueueMail(call.db, mail, QDateTime::currentDateTimeUtc());
    t.commit();
    if (call.options.mailQueued)
        call.options.mailQueued();
    return qint32(mailno > 0 ? 1 : 0);
}

// MailGonserCari(idsi, baslik, firmaadi, …, kargoambar): a password change request to the
// distributor. The wanted password is not mailed.
std::vector<WireValue> mailGonserCari(MethodCall &call)
{
    const FormFields f = readForm(call);
    OutgoingMail mail;
    mail.kind = QStringLiteral("sifre_istegi");
    mail.workstation = call.caller().workstation;
    mail.subject = headerSafe(f.baslik.trimmed().isEmpty() ? QStringLiteral("Şifre Değiştirme İsteği") : f.baslik);
    mail.body = QStringLiteral("Şifre değiştirme isteği\n\n") + fieldLines(formLines(f, call.caller()));
    return {WireValue::int32(queue(call, mail))};
}

// MailGonserCariNormal(the sixteen strings, konu): a free mail; konu carries the typed lines as
// comma text and goes into the mail as those lines.
std::vector<WireValue> mailGonserCariNormal(MethodCall &call)
{
    const FormFields f = readForm(call);
    const QString konu = call.string(16);
    if (konu.size() > kMaxText * 2)
        throw MethodError(QStringLiteral("Mail metni çok uzun (en çok %1 karakter).").arg(kMaxText));
    const QString text = decodeCommaText(konu).join(QLatin1Char('\n'));
    if (text.size() > kMaxText)
        throw MethodError(QStringLiteral("Mail metni çok uzun (en çok %1 karakter).").arg(kMaxText));
    OutgoingMail mail;
    mail.kind = QStringLiteral("serbest");
    mail.workstation = call.caller().workstation;
    mail.subject = headerSafe(f.baslik);
    mail.body = bodySafe(text) + QStringLiteral("\n\n-- \n") + fieldLines(formLines(f, call.caller()));
    return {WireValue::int32(queue(call, mail))};
}

} // namespace

void addMailMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("MailGonserCari"), Access::signedIn(), mailGonserCari);
    registry.add(QStringLiteral("MailGonserCariNormal"), Access::signedIn(), mailGonserCariNormal);
}

} // namespace dovrek::server
