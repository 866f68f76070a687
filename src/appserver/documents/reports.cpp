/*
 * Builds the salesperson's PDF reports in memory. Each render function reads its account, or every
 * account of the caller's scope, and opens a Report, which checks that PDFs can be rendered and
 * binds a PdfDocument to a QBuffer. It then writes a heading, a field list, one table and the
 * totals, in that order, and returns Report::finish(). Amounts are handled as integer kurus, and
 * the small helpers turn them into cell and total texts, with a debtor or creditor side in place
 * of a sign.
 */
#include "reports.h"

#include "pdfdocument.h"

#include "appserver/methods/scope.h"
#include "appserver/storage/db.h"
#include "appserver/storage/ledger.h"

#include <QBuffer>
#include <QLocale>

#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace dovrek::server {

namespace {

// Header fields use the full four-digit year, unlike table cells.
QString dayText(const QDate &d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// A table's date: two digits of the year, so it fits its column.
QString isoDayText(const QString &iso)
{
    // left(10) drops the time part of a stored date-time, so "2024-03-05T10:00" and "2024-03-05"
    // both show as 05.03.24.
    const QDate d = QDate::fromString(iso.left(10), Qt::ISODate);
    // An unparsable value is shown as stored rather than blank.
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yy")) : iso;
}

// "1.234,56 BORÇLU", "0,00": a balance with the side the customer list shows.
QString balanceText(qint64 kurus)
{
    // Zero has no side, so it prints as the bare amount.
    if (kurus == 0)
        return kurusText(0);
    // A positive amount means the account owes and a negative one that it is owed: -12345 kurus
    // prints the text of 12345 followed by " ALACAKLI".
    return kurusText(std::abs(kurus)) + (kurus > 0 ? QStringLiteral(" BORÇLU") : QStringLiteral(" ALACAKLI"));
}

// The running balance of a table row: the amount and B (owes) or A (is owed).
QString sideText(qint64 kurus)
{
    if (kurus == 0)
        return kurusText(0);
    return kurusText(std::abs(kurus)) + (kurus > 0 ? QStringLiteral(" B") : QStringLiteral(" A"));
}

QString moneyOrEmpty(qint64 kurus)
{
    // Zero gives an empty cell, so a debit/credit table shows only the side that carries the
    // amount.
    return kurus ? kurusText(kurus) : QString();
}

// One report being written into memory.
class Report {
public:
    // It throws before opening anything when PDFs cannot be rendered. m_out is declared before
    // m_pdf, so the document is destroyed before the buffer it writes into.
    explicit Report(const QString &title)
    {
        if (!PdfDocument::available())
            throw std::runtime_error("PDF documents cannot be rendered in this process");
        m_out.open(QIODevice::WriteOnly);
        m_pdf = std::make_unique<PdfDocument>(&m_out, title);
    }
    PdfDocument &pdf() { return *m_pdf; }
    QByteArray finish()
    {
        // Only a successful finish leaves the complete document in the buffer.
        if (!m_pdf->finish())
            throw std::runtime_error("the report could not be written");
        return m_out.data();
    }

private:
    QBuffer m_out;
    std::unique_ptr<PdfDocument> m_pdf;
};

} // namespace

// Returns empty when carino has no account row. Otherwise it shows the card, every movement up to
// and including `day` with a running balance, and the totals with the overdue part.
QByteArray renderAccountSummary(Db &db, int carino, const QDate &day)
{
    auto card = db.query(
        "SELECT c.carikod, c.adi, c.yetkili, c.adres1, c.adres2, c.ilce, c.il, c.tel1, c.gsm, c.vergidairesi, c.vergino, "
        "       COALESCE(s.adi, ''), c.vade "
        "FROM cariler c LEFT JOIN saticilar s ON s.saticino = c.saticino WHERE c.carino = ?");
    card.args(carino);
    if (!card.next())
        return {};
    // Joins two parts with " / " and leaves out the separator when either part is empty: ("A", "")
    // gives "A", ("", "B") gives "B".
    const auto joined = [](const QString &a, const QString &b) {
        return b.isEmpty() ? a : a.isEmpty() ? b : a + QStringLiteral(" / ") + b;
    };
    Report report(QStringLiteral("Cari Özeti %1").arg(card.toString(0)));
    PdfDocument &pdf = report.pdf();
    pdf.heading(QStringLiteral("CARİ ÖZETİ"));
    pdf.fields({
        {QStringLiteral("Cari Kodu"), card.toString(0)},
        {QStringLiteral("Cari Adı"), card.toString(1)},
        {QStringLiteral("Yetkili"), card.toString(2)},
        {QStringLiteral("Adres"), joined(card.toString(3), card.toString(4))},
        {QStringLiteral("İlçe / İl"), joined(card.toString(5), card.toString(6))},
        {QStringLiteral("Telefon"), joined(card.toString(7), card.toString(8))},
        {QStringLiteral("Vergi D. / No"), joined(card.toString(9), card.toString(10))},
        {QStringLiteral("Satıcı"), card.toString(11)},
        {QStringLiteral("Vade (Gün)"), QString::number(card.toInt(12))},
        {QStringLiteral("Tarih"), dayText(day)},
    });
    pdf.space(3);

    pdf.beginTable({{QStringLiteral("Tarih"), 1.4}, {QStringLiteral("Vade"), 1.4}, {QStringLiteral("Tür"), 1.3},
        {QStringLiteral("Belge No"), 1.7}, {QStringLiteral("Açıklama"), 1.6}, {QStringLiteral("Borç"), 1.6, true},
        {QStringLiteral("Alacak"), 1.6, true}, {QStringLiteral("Bakiye"), 2.0, true}});
    // borc and alacak are rounded to integer kurus in SQL, so the sums below stay exact. Ordering
    // by tarih, then hareketno, makes the running balance follow ledger order within a day.
    static const std::string movementsSql = std::string("SELECT tarih, vade, tur, belgeno, aciklama, ")
        + "CAST(ROUND(COALESCE(borc, 0) * 100) AS INTEGER), CAST(ROUND(COALESCE(alacak, 0) * 100) AS INTEGER) "
          "FROM cari_hareketler WHERE carino = ? AND tarih < ? ORDER BY tarih, hareketno";
    auto movements = db.query(movementsSql);
    // until() of a one-day range is the next day, so `tarih < ?` keeps every movement of `day`
    // itself, date-times included.
    movements.args(carino, DayRange{day, day}.until());
    qint64 debit = 0, credit = 0;
    while (movements.next()) {
        const qint64 d = movements.toInt64(5), c = movements.toInt64(6);
        debit += d;
        credit += c;
        // The last cell is the balance after this row. For example, after a 100000 kurus debit and
        // a 25000 kurus credit it is the text of 75000 followed by " B".
        pdf.row({isoDayText(movements.toString(0)), isoDayText(movements.toString(1)), movements.toString(2),
            movements.toString(3), movements.toString(4), moneyOrEmpty(d), moneyOrEmpty(c), sideText(debit - credit)});
    }
    pdf.endTable();

    qint64 overdue = 0;
    // Only open debts with a valid due date strictly before `day` count as overdue. Undated debts
    // and those due on `day` do not.
    for (const OpenDebt &o : openDebts(db, carino, day))
        if (o.due.isValid() && o.due < day)
            overdue += o.kurus;
    pdf.totals({{QStringLiteral("Toplam Borç"), kurusText(debit)}, {QStringLiteral("Toplam Alacak"), kurusText(credit)},
        {QStringLiteral("Vadesi Geçmiş"), kurusText(overdue)}, {QStringLiteral("Bakiye"), balanceText(debit - credit)}});
    return report.finish();
}

// Returns empty when there is no such account. Otherwise there is one table row per barkod over
// the account's invoices in the range.
QByteArray renderPurchasesAndSales(Db &db, int carino, const DayRange &range)
{
    auto card = db.query("SELECT c.carikod, c.adi, COALESCE(s.adi, '') FROM cariler c "
                         "LEFT JOIN saticilar s ON s.saticino = c.saticino WHERE c.carino = ?");
    card.args(carino);
    if (!card.next())
        return {};
    Report report(QStringLiteral("Cari Alış Satış Tablosu %1").arg(card.toString(0)));
    PdfDocument &pdf = report.pdf();
    pdf.heading(QStringLiteral("CARİ ALIŞ SATIŞ TABLOSU"));
    pdf.fields({{QStringLiteral("Cari Kodu"), card.toString(0)}, {QStringLiteral("Cari Adı"), card.toString(1)},
        {QStringLiteral("Satıcı"), card.toString(2)},
        {QStringLiteral("Tarih Aralığı"), dayText(range.first) + QStringLiteral(" - ") + dayText(range.last)}});
    pdf.space(3);

    pdf.beginTable({{QStringLiteral("Stok Kodu"), 1.4}, {QStringLiteral("Stok Adı"), 2.6}, {QStringLiteral("Alınan"), 0.8, true},
        {QStringLiteral("Alış Tutarı"), 1.2, true}, {QStringLiteral("İade"), 0.8, true}, {QStringLiteral("İade Tutarı"), 1.2, true},
        {QStringLiteral("Net Tutar"), 1.2, true}});
    // A returns invoice is the one whose statement movement is a return. The account's invoices of
    // the range are few: they are picked first, then their lines.
    auto lines = db.query(
        "WITH r AS MATERIALIZED (SELECT f.faturano, "
        "      EXISTS (SELECT 1 FROM cari_hareketler h WHERE h.carino = f.carino AND h.faturano = f.faturano AND h.tur = 'İADE') AS iade "
        "      FROM faturalar f WHERE f.carino = ? AND f.tarih >= ? AND f.tarih < ?) "
        "SELECT l.barkod, MAX(l.stokadi), "
        "       TOTAL(CASE WHEN r.iade THEN 0 ELSE l.miktar END), "
        "       SUM(CASE WHEN r.iade THEN 0 ELSE CAST(ROUND(l.tutar * 100) AS INTEGER) END), "
        "       TOTAL(CASE WHEN r.iade THEN l.miktar ELSE 0 END), "
        "       SUM(CASE WHEN r.iade THEN CAST(ROUND(l.tutar * 100) AS INTEGER) ELSE 0 END) "
        "FROM r JOIN fatura_satirlari l ON l.faturano = r.faturano "
        "GROUP BY l.barkod ORDER BY l.barkod");
    // Binds the account, then the first day and the day after the last, so both ends of the range
    // are included.
    lines.args(carino, range.from(), range.until());
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    // A zero quantity leaves the cell blank. Whole numbers show without decimals and others with
    // two, in Turkish notation: 3.0 gives "3", 2.5 gives "2,50".
    const auto quantity = [&tr](double q) { return q ? tr.toString(q, 'f', q == std::floor(q) ? 0 : 2) : QString(); };
    qint64 bought = 0, returned = 0;
    while (lines.next()) {
        // Columns 3 and 5 are integer kurus sums. The net b - r goes negative when returns exceed
        // purchases.
        const qint64 b = lines.toInt64(3), r = lines.toInt64(5);
        bought += b;
        returned += r;
        pdf.row({lines.toString(0), lines.toString(1), quantity(lines.toDouble(2)), moneyOrEmpty(b), quantity(lines.toDouble(4)),
            moneyOrEmpty(r), kurusText(b - r)});
    }
    pdf.endTable();
    pdf.totals({{QStringLiteral("Toplam Alış"), kurusText(bought)}, {QStringLiteral("Toplam İade"), kurusText(returned)},
        {QStringLiteral("Net (KDV Hariç)"), kurusText(bought - returned)}});
    return report.finish();
}

// There is no empty case: a scope with no owing account still yields a document with an empty
// table and zero totals.
QByteArray renderReceivables(Db &db, const Caller &caller, const QDate &day)
{
    Report report(QStringLiteral("Cari Toplu Alacak Vadeleri"));
    PdfDocument &pdf = report.pdf();
    pdf.heading(QStringLiteral("CARİ TOPLU ALACAK VADELERİ"));
    pdf.fields({{QStringLiteral("Kullanıcı"), caller.name}, {QStringLiteral("Tarih"), dayText(day)}});
    pdf.space(3);
    pdf.beginTable({{QStringLiteral("Cari Kodu"), 1.1}, {QStringLiteral("Cari Adı"), 2.4}, {QStringLiteral("Vadesi Gelmemiş"), 1.2, true},
        {QStringLiteral("1-30 Gün"), 1.1, true}, {QStringLiteral("31-60 Gün"), 1.1, true}, {QStringLiteral("61-90 Gün"), 1.1, true},
        {QStringLiteral("90+ Gün"), 1.1, true}, {QStringLiteral("Toplam"), 1.2, true}});
    static const std::string sql = std::string("SELECT c.carino, c.carikod, c.adi FROM cariler c WHERE ") + kAccountInScope
        + " ORDER BY c.adi";
    auto accounts = db.query(sql);
    // The scope condition is bound with two values taken from the caller.
    accounts.args(scopeAccount(caller), scopeRepresentative(caller));
    // sums uses the same six slots as owed, in the same order.
    std::array<qint64, 6> sums{};
    while (accounts.next()) {
        std::array<qint64, 6> owed{}; // not due, 1-30, 31-60, 61-90, over 90 days, all
        for (const OpenDebt &d : openDebts(db, accounts.toInt(0), day)) {
            // Lateness is due.daysTo(day), which is positive when the due date is before `day`. A
            // debt with no valid due date counts as not yet due.
            const qint64 late = d.due.isValid() ? d.due.daysTo(day) : 0;
            // A debt due 45 days before `day` has late = 45 and goes into slot 2 (31-60 Gün). A
            // debt due on `day` or later (late <= 0) goes into slot 0.
            owed[late <= 0 ? 0 : late <= 30 ? 1 : late <= 60 ? 2 : late <= 90 ? 3 : 4] += d.kurus;
            owed[5] += d.kurus;
        }
        // An account whose open debts sum to zero gets no row and adds nothing to the totals.
        if (owed[5] == 0)
            continue;
        QStringList cells{accounts.toString(1), accounts.toString(2)};
        // All six slots follow the code and the name, filling the eight columns.
        for (size_t i = 0; i < owed.size(); ++i) {
            cells << moneyOrEmpty(owed[i]);
            sums[i] += owed[i];
        }
        pdf.row(cells);
    }
    pdf.endTable();
    // The overdue total is slots 1 to 4; slot 5 already holds the grand total.
    pdf.totals({{QStringLiteral("Vadesi Gelmemiş"), kurusText(sums[0])},
        {QStringLiteral("Vadesi Geçmiş"), kurusText(sums[1] + sums[2] + sums[3] + sums[4])},
        {QStringLiteral("Toplam Alacak"), kurusText(sums[5])}});
    return report.finish();
}

} // namespace dovrek::server
