#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace dovrek {

struct SepetToplamlari;

// The five totals of a list of lines, a caption and a right-aligned value each, the grand total
// in bold: "Toplam:" `aratoplaml`, "İndirim Toplam:" `indiriml`, "Ara Toplam:" `nettutarl`,
// "Vergi:" `vergil`, "Genel Toplam:" `geneltoplaml`. The basket's order panel, the order detail
// and the balances show it.
class TotalsPanel final : public QWidget {
    Q_OBJECT

public:
    struct Options {
        bool hideZeroTax = true; // the basket hides the tax row while its tax is 0
        QString grandFormat;     // the grand total's mask; empty: the money format
    };
    TotalsPanel(Options options, QWidget *parent);

    void showTotals(const SepetToplamlari &t);

    QLabel *aratoplaml, *indiriml, *nettutarl, *vergil, *geneltoplaml;

private:
    Options m_options;
    QLabel *m_vergiCaption;
};

} // namespace dovrek
