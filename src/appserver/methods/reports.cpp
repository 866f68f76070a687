/*
 * Answers the salesperson reports: two tables over the orders of in-scope accounts within a day
 * range, and a PDF report. Every SQL filter ends with kAccountInScope, whose two parameters follow
 * the two day bounds, so each args call must keep that order. dayRange validates the wire dates
 * before any query runs. raporGetir logs rendering errors and passes a generic method error to the
 * caller.
 */
#include "methods.h"

#include "appserver/documents/reports.h"
#include "appserver/pricing.h"
#include "appserver/service.h"
#include "appserver/tablebuilder.h"
#include "orderlines.h"
#include "wire/orderrecords.h"
#include "wire/wiredate.h"

#include <QDateTime>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace dovrek::server {

namespace {

// The days tarih1 and tarih2 (arguments i and i + 1) name, whatever their times of day.
DayRange dayRange(MethodCall &call, int i)
{
    // Both wire dates must decode; only their date parts are kept, so a first and last on the same
    // day cover that one day.
    const auto first = fromWireDate(call.dbl(i)), last = fromWireDate(call.dbl(i + 1));
    if (!first || !last)
        throw MethodError(QStringLiteral("Geçersiz tarih."));
    if (first->date() > last->date())
        throw MethodError(QStringLiteral("Başlangıç tarihi bitiş tarihinden sonra olamaz."));
    return {first->date(), last->date()};
}

// RaporAlinanSiparisler(bilgi, tarih1, tarih2): the orders the salesperson's accounts sent within
// the days, by the accounts' representative, with their totals as the previous-orders list has them.
std::vector<WireValue> raporAlinanSiparisler(MethodCall &call)
{
    // tarih1 and tarih2 are arguments 1 and 2; argument 0 is not read here.
    const DayRange range = dayRange(call, 1);
    const Caller &caller = call.caller();
    static const std::string linesSql = std::string("SELECT ") + kOrderLineAmountColumns
        + " FROM siparis_satirlari l JOIN siparisler o ON o.siparisno = l.siparisno JOIN cariler c ON c.carino = o.carino "
          "WHERE o.tarih >= ? AND o.tarih < ? AND " + kAccountInScope;
    // The first pass sums each order's line amounts into totals keyed by order number. It uses the
    // same day and scope filter as the order list below.
    auto lines = call.db.query(linesSql);
    lines.args(range.from(), range.until(), scopeAccount(caller), scopeRepresentative(caller));
    const auto totals = orderTotals(lines);

    TableBuilder table(OrderReportRecord::fields());
    // Built on the first call only; its column positions are the ones the toX calls in the loop
    // read.
    static const std::string sql = std::string(
        "SELECT COALESCE(s.adi, ''), o.siparisno, o.carino, o.tarih, COALESCE(o.verenid, 0), COALESCE(gs.adi, ''), "
        "       COALESCE(t.adi, ''), COALESCE(k.adi, ''), c.carikod, c.adi, o.durum, COALESCE(f.adi, '') "
        "FROM siparisler o "
        "JOIN cariler c ON c.carino = o.carino "
        "LEFT JOIN saticilar s ON s.saticino = c.saticino "
        "LEFT JOIN kullanicilar k ON k.kullanicino = o.verenid "
        "LEFT JOIN teslim_sekilleri t ON t.teslimno = o.teslimno "
        "LEFT JOIN gonderim_secenekleri gs ON gs.secenekno = o.secenekno "
        "LEFT JOIN kargo_firmalari f ON f.firmano = o.firmano "
        "WHERE o.tarih >= ? AND o.tarih < ? AND ") + kAccountInScope + " "
        "ORDER BY s.adi, o.tarih, o.siparisno";
    auto q = call.db.query(sql);
    q.args(range.from(), range.until(), scopeAccount(caller), scopeRepresentative(caller));
    while (q.next()) {
        const int order = q.toInt(1);
        const auto found = totals.find(order);
        // An order that has no lines in the totals gets zero tax and net.
        const OrderTotals sum = found == totals.end() ? OrderTotals{} : found->second;
        // Values go in OrderReportRecord field order. The order number is sent as a double, the
        // ISO date text is cut to its day, and "TL" and 1.0 are the same on every row.
        table.addRow({q.toString(0), double(order), q.toInt(2), QDateTime::fromString(q.toString(3), Qt::ISODate).date(),
            QStringLiteral("TL"), 1.0, q.toInt(4), q.toString(5), q.toString(6), q.toString(7), q.toString(8), q.toString(9),
            orderStateText(q.toInt(10)), q.toString(11), sum.tax, sum.net, sum.total()});
    }
    return {table.wire()};
}

// RaporEnCokSatilanStoklar(bilgi, tarih1, tarih2): the parts the salesperson's accounts ordered
// within the days (cancelled orders left out), the most ordered first, with their amounts.
std::vector<WireValue> raporEnCokSatilanStoklar(MethodCall &call)
{
    const DayRange range = dayRange(call, 1);
    const Caller &caller = call.caller();
    TableBuilder table(SoldStockRecord::fields());
    struct Sold {
        QString barkod, kod, adi, departman;
        double miktar = 0;
        double net = 0, tax = 0;
    };
    std::vector<Sold> parts;
    std::unordered_map<int, size_t> index;
    static const std::string sql = std::string(
        "SELECT l.stokno, st.barkod, COALESCE(NULLIF(st.uretici_kodu, ''), st.barkod), st.adi, COALESCE(g.adi, ''), "
        "       l.miktar, l.birimfiyat, l.ind1, l.ind2, l.ind3, l.ind4, l.kdv "
        "FROM siparis_satirlari l "
        "JOIN siparisler o ON o.siparisno = l.siparisno "
        "JOIN cariler c ON c.carino = o.carino "
        "JOIN stoklar st ON st.stokno = l.stokno "
        "LEFT JOIN anagruplar g ON g.grupno = st.anagrupno "
        "WHERE o.tarih >= ? AND o.tarih < ? AND o.durum <> 9 AND ") + kAccountInScope;
    auto q = call.db.query(sql);
    q.args(range.from(), range.until(), scopeAccount(caller), scopeRepresentative(caller));
    while (q.next()) {
        // Rows merge per part number. The first row of a part fixes its position and its text
        // columns; later rows only add amounts.
        auto [it, added] = index.try_emplace(q.toInt(0), parts.size());
        if (added)
            parts.push_back({q.toString(1), q.toString(2), q.toString(3), q.toString(4)});
        Sold &p = parts[it->second];
        // Arguments follow the SELECT: unit price, the four discounts, the kdv column, then the
        // quantity.
        const LineAmounts a =
            lineAmounts(q.toDouble(6), {q.toDouble(7), q.toDouble(8), q.toDouble(9), q.toDouble(10)}, q.toDouble(11), q.toDouble(5));
        p.miktar += q.toDouble(5);
        // Net and tax are rounded after each line, not once at the end of the part.
        p.net = roundMoney(p.net + a.net);
        p.tax = roundMoney(p.tax + a.tax);
    }
    // The largest quantity comes first; equal quantities go by code, and equal codes keep the
    // order in which the parts first appeared.
    std::stable_sort(parts.begin(), parts.end(), [](const Sold &a, const Sold &b) {
        return a.miktar != b.miktar ? a.miktar > b.miktar : a.kod < b.kod;
    });
    for (const Sold &p : parts)
        table.addRow({p.barkod, p.kod, p.adi, p.departman, p.miktar, p.net, p.tax, roundMoney(p.net + p.tax)});
    return {table.wire()};
}

// RaporGetir(raporno, bolum, idno, carino, saticiadi, tarih1, tarih2, out size): a report as PDF.
// 6 with an account: its summary on tarih1; 6 with account 0: what the salesperson's accounts owe
// on tarih1 by due date; 7: the account's purchases and returns within the days. Who asks is the
// session's salesperson, so idno and saticiadi name nothing here.
std::vector<WireValue> raporGetir(MethodCall &call)
{
    const int report = call.int32(0);
    const int carino = call.account();
    // saticiadi is unused, yet its length is still bounded.
    if (call.string(4).size() > 100)
        throw MethodError(QStringLiteral("Satıcı adı çok uzun."));
    // Only report 7 reads a range, from arguments 5 and 6; report 6 uses tarih1 alone, which is
    // read next for every report.
    const DayRange range = report == 7 ? dayRange(call, 5) : DayRange{};
    const auto day = fromWireDate(call.dbl(5));
    if (!day)
        throw MethodError(QStringLiteral("Geçersiz tarih."));
    QByteArray pdf;
    try {
        if (report == 6 && carino == 0)
            pdf = renderReceivables(call.db, call.caller(), day->date());
        else if (report == 6)
            pdf = renderAccountSummary(call.db, carino, day->date());
        else if (report == 7 && carino != 0)
            pdf = renderPurchasesAndSales(call.db, carino, range);
        else
            throw MethodError(QStringLiteral("Bilinmeyen rapor: %1").arg(report));
    } catch (const std::runtime_error &e) {
        // The reason goes only to the server log; the caller sees a generic retry message.
        qWarning("dovrek-appserver: report %d not rendered: %s", report, e.what());
        throw MethodError(QStringLiteral("Rapor oluşturulamadı, lütfen daha sonra tekrar deneyiniz."));
    }
    // The answer is the PDF's byte count followed by the PDF itself as a stream.
    return {WireValue::int64(pdf.size()), WireValue::stream(pdf)};
}

} // namespace

void addReportMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("RaporAlinanSiparisler"), Access::salespeople(), raporAlinanSiparisler);
    registry.add(QStringLiteral("RaporEnCokSatilanStoklar"), Access::salespeople(), raporEnCokSatilanStoklar);
    // Argument 3 is carino; 0 lets the salesperson ask for every account of the scope, as the
    // receivables report does.
    registry.add(QStringLiteral("RaporGetir"), Access::salespersonAccountArgument(3), raporGetir);
}

} // namespace dovrek::server
