/*
 * Renders the receipt of one card payment as a PDF held in memory. One joined row of the payment,
 * its collection and its account is read by the payment number. The date and the amount are
 * formatted, then the heading, the fields, the total and a closing paragraph are written through
 * PdfDocument into a QBuffer, and the buffer's bytes are returned. An unknown payment yields an
 * empty array, and a PDF that cannot be rendered or finished throws std::runtime_error.
 */
#include "receipt.h"

#include "pdfdocument.h"

#include "appserver/storage/db.h"
#include "appserver/storage/ledger.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>

#include <stdexcept>

namespace dovrek::server {

QByteArray renderCardReceipt(Db &db, int sanalposno)
{
    auto q = db.query(
        "SELECT c.carino, c.carikod, c.adi, t.belgeno, t.tarih, t.tutar, d.kart_sahibi, d.kart_son4, d.onay_kodu, "
        "       d.islem_zamani, t.aciklama "
        "FROM sanalpos_dekontlari d JOIN tahsilatlar t ON t.tahsilatno = d.tahsilatno "
        "JOIN cariler c ON c.carino = t.carino WHERE d.sanalposno = ?");
    q.args(sanalposno);
    // The lookup comes before the availability check, so an unknown payment number returns an
    // empty array even where PDFs cannot be rendered.
    if (!q.next())
        return {};
    if (!PdfDocument::available())
        throw std::runtime_error("PDF documents cannot be rendered in this process");

    // Column 9 (islem_zamani) gives both date and time when it is set. Otherwise the collection's
    // tarih (column 4) is shown as a date only. An unparsable value formats as an empty string.
    const QString when = q.toString(9).isEmpty()
        ? QDate::fromString(q.toString(4), Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"))
        : QDateTime::fromString(q.toString(9), Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    const QString amount = kurusText(toKurus(q.toDouble(5))) + QStringLiteral(" TL");
    // When the last four digits are empty, the card number field is left blank instead of showing
    // a bare mask.
    const QString lastFour = q.toString(7);

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    PdfDocument pdf(&out, QStringLiteral("Sanal Pos Ödeme Dekontu %1").arg(sanalposno));
    pdf.heading(QStringLiteral("SANAL POS ÖDEME DEKONTU"));
    pdf.fields({
        {QStringLiteral("Cari Adı"), q.toString(2)},
        {QStringLiteral("Cari Kodu"), q.toString(1)},
        {QStringLiteral("Cari No"), QString::number(q.toInt(0))},
        {QStringLiteral("Dekont No"), QString::number(sanalposno)},
        {QStringLiteral("Belge No"), q.toString(3)},
        {QStringLiteral("İşlem Tarihi"), when},
        {QStringLiteral("Kart Sahibi"), q.toString(6)},
        {QStringLiteral("Kart Numarası"), lastFour.isEmpty() ? QString() : QStringLiteral("**** **** **** ") + lastFour},
        {QStringLiteral("Onay Kodu"), q.toString(8)},
        {QStringLiteral("Açıklama"), q.toString(10)},
    });
    pdf.totals({{QStringLiteral("Tahsil Edilen Tutar"), amount}});
    pdf.paragraph(QStringLiteral("Bu dekont Dovrek Otomotiv sanal pos sistemi tarafından elektronik olarak "
                                 "oluşturulmuştur; imza gerektirmez."));
    // The buffer holds the whole document only after finish() succeeds.
    if (!pdf.finish())
        throw std::runtime_error("the receipt could not be written");
    return out.data();
}

} // namespace dovrek::server
