#include "methods.h"

#include "appserver/service.h"
#include "basketadd.h"
#include "basketrules.h"
#include "stockrecords.h"
#include "stocksearch.h"
#include "wire/stockrecord.h"

namespace dovrek::server {

namespace {

// At most this many parts answer one code; more than one means the dealer chooses.
constexpr int kCandidatesPerCode = 10;
// A code longer than any code of the catalogue matches nothing and is not looked up.
constexpr int kMaxCodeLength = 100;

// The list argument: its column of the given name and type, and at most kQuickOrderMaxLines rows.
const Column &listColumn(const TableData &list, const char *name, FieldType type)
{
    if (list.rowCount > kQuickOrderMaxLines)
        throw MethodError(
            QStringLiteral("Bir seferde en fazla %1 satır gönderilebilir; listeyi bölerek tekrar deneyiniz.")
                .arg(kQuickOrderMaxLines));
    const int index = list.columnIndex(QLatin1String(name));
    if (index < 0 || list.columns[size_t(index)].type() != type || !list.isConsistent())
        throw MethodError(QStringLiteral("Satır listesi okunamadı."));
    return list.columns[size_t(index)];
}

// For each answer row of stockRecords(asked), the position in asked it stands for: rows keep the
// asked order and only leave out parts that are not (or no longer) active.
std::vector<int> askedPositions(const TableData &records, const std::vector<qint64> &asked)
{
    std::vector<int> out;
    const Column &stokno = records.columns[size_t(StockRecord::STOK_STOKNO)];
    size_t j = 0;
    for (int row = 0; row < records.rowCount; ++row) {
        while (j < asked.size() && asked[j] != stokno.intAt(row))
            ++j;
        out.push_back(int(j++));
    }
    return out;
}

// QuickOrderMatch(carino, codes): for each row i of codes (column KOD), the active parts one of
// whose codes equals it as the stock search folds codes, as stock records priced for the account,
// each with SATIR = i in front. No row for i: not found; several: the dealer chooses. At most
// kQuickOrderMaxLines codes.
std::vector<WireValue> quickOrderMatch(MethodCall &call)
{
    const auto codes = call.table(1);
    const Column &kod = listColumn(*codes, "KOD", FieldType::String);
    const auto pricing = AccountPricing::load(call.db, call.account(), call.caller().type);
    Transaction snapshot(call.db, Transaction::Read);
    std::vector<qint64> asked;
    std::vector<int32_t> lineOfAsked;
    for (int i = 0; i < codes->rowCount; ++i) {
        const QString code = kod.stringAt(i);
        if (code.size() > kMaxCodeLength)
            continue;
        for (qint64 stokno : findPartsByCode(call.db, code, kCandidatesPerCode)) {
            asked.push_back(stokno);
            lineOfAsked.push_back(i);
        }
    }
    const auto records = stockRecords(call.db, pricing, asked);
    std::vector<int32_t> lines;
    lines.reserve(size_t(records->rowCount));
    for (int position : askedPositions(*records, asked))
        lines.push_back(lineOfAsked[size_t(position)]);
    auto answer = std::make_shared<TableData>(*records);
    answer->columns.insert(answer->columns.begin(),
        Column(FieldDef{QStringLiteral("SATIR"), FieldType::Int32}, std::move(lines), std::vector<uint8_t>{}));
    return {WireValue::table(answer, WireType::Packet)};
}

// QuickOrderAdd(carino, lines): puts every line (columns STOKNO, MIKTAR) into the account's
// basket as SepetEkle2 does, in one transaction: all lines or, with a method error naming the first
// line that cannot go in, none. Answers the number of lines added.
std::vector<WireValue> quickOrderAdd(MethodCall &call)
{
    const auto list = call.table(1);
    const Column &stokno = listColumn(*list, "STOKNO", FieldType::Int32);
    const Column &miktar = listColumn(*list, "MIKTAR", FieldType::Double);
    const int carino = call.account();
    std::vector<qint64> asked;
    for (int i = 0; i < list->rowCount; ++i) {
        if (!isLineQuantity(miktar.doubleAt(i)))
            throw MethodError(QStringLiteral("%1. satırın miktarı 1 ile 10.000 arasında bir tam sayı olmalıdır; "
                                             "hiçbir satır eklenmedi.")
                                  .arg(i + 1));
        asked.push_back(stokno.intAt(i));
    }

    Transaction t(call.db);
    const auto pricing = AccountPricing::load(call.db, carino, call.caller().type);
    const auto parts = stockRecords(call.db, pricing, asked);
    if (parts->rowCount != list->rowCount) {
        const std::vector<int> positions = askedPositions(*parts, asked);
        int missing = 0;
        while (size_t(missing) < positions.size() && positions[size_t(missing)] == missing)
            ++missing;
        throw MethodError(
            QStringLiteral("%1. satırdaki parça artık satışta değil; hiçbir satır eklenmedi.").arg(missing + 1));
    }
    for (int row = 0; row < parts->rowCount; ++row)
        if (!addToBasket(call.db, carino, *parts, row, miktar.doubleAt(row), call.caller().user))
            throw MethodError(
                QStringLiteral("%1. satır eklenince sepetteki miktar 10.000'i geçer; hiçbir satır eklenmedi.")
                    .arg(row + 1));
    t.commit();
    return {WireValue::int32(list->rowCount)};
}

} // namespace

void addQuickOrderMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("QuickOrderMatch"), Access::accountArgument(0), quickOrderMatch);
    registry.add(QStringLiteral("QuickOrderAdd"), Access::accountArgument(0), quickOrderAdd);
}

} // namespace dovrek::server
