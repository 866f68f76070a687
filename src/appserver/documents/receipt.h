#pragma once

#include <QByteArray>

namespace dovrek::server {

class Db;

// The receipt of a card payment (sanalpos_dekontlari.sanalposno) as a PDF: the account, the
// collection, the card's holder and last four digits, the approval code. Empty when there is no
// such payment. Throws std::runtime_error when documents cannot be rendered in this process.
QByteArray renderCardReceipt(Db &db, int sanalposno);

} // namespace dovrek::server
