/*
 * Turns an account's movements in cari_hareketler into whole-kuruş figures: a balance summed in
 * SQL through kMovementKurus, and the debts still open once collections settle the earliest due
 * dates first. kurusText prints such figures the Turkish way. recordCardPayment writes a
 * collection, its receipt row and its statement movement inside one Transaction, and each later
 * row points to the id the insert before it produced.
 */
#include "ledger.h"

#include "db.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <string>

namespace dovrek::server {

qint64 toKurus(double amount)
{
    // Non-finite amounts count as 0. llround rounds half away from zero, so 1.25 becomes 125 and
    // -0.5 becomes -50.
    return std::isfinite(amount) ? qint64(std::llround(amount * 100)) : 0;
}

qint64 accountBalance(Db &db, int carino)
{
    // The query is built once, on the first call, and reused by every later call. An account with
    // no movements gives a total of 0 rather than no row.
    static const std::string sql = std::string("SELECT TOTAL(") + kMovementKurus + ") FROM cari_hareketler WHERE carino = ?";
    auto q = db.query(sql);
    q.args(carino);
    return q.next() ? q.toInt64(0) : 0;
}

std::vector<OpenDebt> openDebts(Db &db, int carino, const QDate &asOf)
{
    // The last day as text; ISO dates and date-times of that day sort before the day after it.
    const QString until = asOf.isValid() ? asOf.addDays(1).toString(Qt::ISODate) : QStringLiteral("9999-12-31");
    static const std::string sql = std::string("SELECT ") + kMovementKurus
        + ", vade FROM cari_hareketler WHERE carino = ? AND tarih < ? ORDER BY vade, hareketno";
    auto q = db.query(sql);
    q.args(carino, until);
    std::vector<OpenDebt> debts;
    qint64 paid = 0;
    // Positive movements are debts, kept in due-date order. Zero or negative ones (collections,
    // credits) all go into one paid pool, whatever their date.
    while (q.next()) {
        const qint64 kurus = q.toInt64(0);
        if (kurus > 0)
            debts.push_back({kurus, QDate::fromString(q.toString(1).left(10), Qt::ISODate)});
        else
            paid -= kurus;
    }
    std::vector<OpenDebt> open;
    // The pool settles debts in order. Debts of 100 and 80 with 130 paid: the first is settled and
    // leaves nothing, the second gets the remaining 30 and keeps 50, so the result is one debt of
    // 50.
    for (OpenDebt &d : debts) {
        const qint64 settled = std::min(d.kurus, paid);
        paid -= settled;
        d.kurus -= settled;
        if (d.kurus > 0)
            open.push_back(d);
    }
    return open;
}

QString kurusText(qint64 kurus)
{
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    // The sign is split off before whole and cents are taken. -50 gives whole 0 and cents 50,
    // which prints as "-0,50". The Turkish locale groups thousands with '.'.
    const qint64 whole = std::abs(kurus) / 100;
    const int cents = int(std::abs(kurus) % 100);
    return (kurus < 0 ? QStringLiteral("-") : QString()) + tr.toString(whole) + QLatin1Char(',')
        + QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
}

RecordedPayment recordCardPayment(Db &db, const CardPayment &payment)
{
    if (payment.kurus <= 0 || payment.lastFour.size() != 4)
        throw DbError("a card payment needs an amount and the card's last four digits");
    const QDateTime now = QDateTime::currentDateTime();
    const QString today = now.date().toString(Qt::ISODate);
    const double amount = double(payment.kurus) / 100.0;

    Transaction t(db);
    RecordedPayment r;
    {
        // The next collection number is read before the insert. It is padded to seven digits, so
        // 12 gives "SP0000012".
        auto q = db.query("SELECT COALESCE(MAX(tahsilatno), 0) + 1 FROM tahsilatlar");
        r.belgeno = QStringLiteral("SP%1").arg(q.next() ? q.toInt64(0) : 1, 7, 10, QLatin1Char('0'));
    }
    db.query("INSERT INTO tahsilatlar (carino, belgeno, tarih, tur, tutar, aciklama) VALUES (?, ?, ?, 'KREDİ KARTI', ?, ?)")
        .args(payment.carino, r.belgeno, today, amount, QStringLiteral("Sanal pos tahsilatı"))
        .exec();
    const qint64 tahsilatno = db.lastInsertId();
    // The approval code is six digits, made from the collection id and the milliseconds since
    // midnight. Id 3 at 1000 ms gives 3*7919+1000 = 24757, which prints as "024757".
    r.onayKodu = QStringLiteral("%1").arg((tahsilatno * 7919 + now.time().msecsSinceStartOfDay()) % 1000000, 6, 10, QLatin1Char('0'));
    db.query("INSERT INTO sanalpos_dekontlari (tahsilatno, kart_sahibi, kart_son4, onay_kodu, islem_zamani) VALUES (?, ?, ?, ?, ?)")
        .args(tahsilatno, payment.holder, payment.lastFour, r.onayKodu, now.toString(Qt::ISODate))
        .exec();
    r.sanalposno = int(db.lastInsertId());
    // The payment goes in as alacak with borc 0, so kMovementKurus counts it as a negative amount
    // and lowers the balance. It is due today and keeps the collection's tahsilatno.
    db.query("INSERT INTO cari_hareketler (carino, tarih, vade, tur, belgeno, aciklama, borc, alacak, tahsilatno) "
             "VALUES (?, ?, ?, 'TAHSİLAT', ?, ?, 0, ?, ?)")
        .args(payment.carino, today, today, r.belgeno, QStringLiteral("Sanal pos tahsilatı"), amount, tahsilatno)
        .exec();
    r.hareketno = db.lastInsertId();
    t.commit();
    return r;
}

} // namespace dovrek::server
